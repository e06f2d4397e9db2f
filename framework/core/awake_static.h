#pragma once
// The start-up gate: the settings record can switch every gated framework
// start-up routine off at once.
#include <string>
#include <typeinfo>

#include "engine/base/exceptions.h"

namespace Zell {

class AwakeStatic {
public:
    class SkipAwakeStatic : public engine::Exception {
    public:
        SkipAwakeStatic() : engine::Exception("by Zell Settings.") { m_StackTrace.clear(); }
        std::string TypeName() const override { return "SkipAwakeStatic"; }
        std::string Source() const { return {}; }
        void SetSource(const std::string&) {}
        std::string HelpLink() const { return {}; }
        void SetHelpLink(const std::string&) {}
    };

    // First statement of every gated start-up routine; throws SkipAwakeStatic when the gate is closed.
    static void Done(const std::type_info& target);
    template <class T>
    static void Done() {
        Done(typeid(T));
    }

    static bool enabled;
};

// Obsolete marker kept for framework users; `before_all` is ignored.
struct AwakeStaticAttribute {
    explicit AwakeStaticAttribute(bool before_all = false) { (void)before_all; }
};

}  // namespace Zell
