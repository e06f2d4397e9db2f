#pragma once
// One format for every exception the framework catches and carries on after:
// "<prefix> <TypeName> - <message>", logged at exception level.
#include <exception>
#include <string>

#include "engine/base/exceptions.h"

namespace Zell {

class CatchedException : public engine::Exception {
public:
    CatchedException(const std::string& prefix, const std::exception& e);

    std::string TypeName() const override { return "CatchedException"; }
    // What was caught: its short type name and its message.
    const std::string& InnerTypeName() const { return m_InnerType; }
    const std::string& InnerMessage() const { return m_InnerMessage; }

    static void Log(const std::string& prefix, const std::exception& e);

private:
    std::string m_InnerType;
    std::string m_InnerMessage;
};

namespace Utils {
void LogException(const std::exception& e, const std::string& prefix = "");
}  // namespace Utils

}  // namespace Zell
