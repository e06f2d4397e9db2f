#pragma once
// How services add information, controls and pages to the hidden debug menu:
// each provider registers once, with its kind and priority, under the name
// of its class and operation (the name the menu logs when it fails).
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/reflect/enum_info.h"

namespace Zell::Utility {

ENGINE_ENUM(HiddenMenuExtension, (BuildInfo, 0), (Utility, 1), (GUILine, 2), (GUIBlock, 3), (OnClosed, 4))

struct HiddenMenuExtensionAttribute {
    HiddenMenuExtension type = HiddenMenuExtension::BuildInfo;
    int priority = 0;
};

// What one call of a provider gets; each kind reads its own part.
struct HiddenMenuArguments {
    std::string* info = nullptr;              // BuildInfo
    engine::Ref<engine::RectTransform> rect;  // Utility row, GUILine container, GUIBlock content
    float contentHeight = 0;                  // GUIBlock in; its result out
};

struct HiddenMenuProvider {
    HiddenMenuExtensionAttribute mark;
    std::string target;  // full class name
    std::string method;
    std::function<void(HiddenMenuArguments&)> call;
};

class HiddenMenuExtensions {
public:
    static int Register(HiddenMenuProvider provider);
    static int RegisterBuildInfo(HiddenMenuExtensionAttribute mark, std::string target, std::string method,
                                 std::function<void(std::string&)> fn);
    static int RegisterRect(HiddenMenuExtensionAttribute mark, std::string target, std::string method,
                            std::function<void(const engine::Ref<engine::RectTransform>&)> fn);
    static int RegisterBlock(std::string target, std::string method, int priority,
                             std::function<float(const engine::Ref<engine::RectTransform>&, float)> fn);
    static int RegisterClosed(std::string target, std::string method, int priority, std::function<void()> fn);

    // Providers registered with the program, in registration order.
    static const std::vector<HiddenMenuProvider>& All();
    // Tests add providers of their own for one run.
    static void AddForRun(HiddenMenuProvider provider);
    static void ClearForRun();
};

}  // namespace Zell::Utility
