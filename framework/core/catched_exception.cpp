#include "framework/core/catched_exception.h"

#include "engine/base/log.h"

namespace Zell {
namespace {

const std::string kNoLocation = " (at <00000000000000000000000000000000>:0)";

std::string CleanedTrace(const std::exception& e) {
    std::string trace;
    if (auto* ex = dynamic_cast<const engine::Exception*>(&e)) trace = ex->StackTrace();
    for (auto pos = trace.find(kNoLocation); pos != std::string::npos; pos = trace.find(kNoLocation, pos))
        trace.erase(pos, kNoLocation.size());
    return trace + "\n^^^";
}

}  // namespace

CatchedException::CatchedException(const std::string& prefix, const std::exception& e)
    : engine::Exception(prefix + " " + engine::ExceptionTypeName(e) + " - " + e.what()),
      m_InnerType(engine::ExceptionTypeName(e)),
      m_InnerMessage(e.what()) {
    // The reported trace is the caught one, not where this wrapper was made.
    m_StackTrace = CleanedTrace(e);
}

void CatchedException::Log(const std::string& prefix, const std::exception& e) {
    // The line is the report's own message (no "CatchedException: " in front): that
    // text is what readers of the log search for.
    CatchedException report(prefix, e);
    engine::Log::Write(engine::LogType::Exception, report.Message(), report.StackTrace());
}

void Utils::LogException(const std::exception& e, const std::string& prefix) {
    CatchedException::Log(prefix, e);
}

}  // namespace Zell
