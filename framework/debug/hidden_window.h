#pragma once
// The debug menu window: build information, fixed controls, and what the
// registered providers add, built over five frames on the persistent host.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/transform.h"
#include "engine/routine/routine.h"
#include "framework/core/canvas_constructor.h"
#include "framework/debug/hidden_information.h"
#include "framework/debug/hidden_menu_extension.h"

namespace Zell {

class HiddenInformation::HiddenWindow : public CanvasConstructor,
                                        public std::enable_shared_from_this<HiddenInformation::HiddenWindow> {
public:
    static constexpr float rightScrollOffset = 25;
    static constexpr float singleControllLineHeight = 70;

    struct Extension {
        Utility::HiddenMenuExtension type;
        int priority = 0;
        Utility::HiddenMenuProvider method;
    };

    // On a new simple canvas, or under the given parent; the build starts at once.
    static std::shared_ptr<HiddenWindow> Create(const std::string& backToSceneName);
    static std::shared_ptr<HiddenWindow> Create(const std::string& backToSceneName,
                                                const engine::Ref<engine::RectTransform>& parent);
    HiddenWindow(const std::string& backToSceneName, const engine::Ref<engine::RectTransform>& parent);
    // The window made last, while its objects live.
    static std::shared_ptr<HiddenWindow> LastOpened();

    // Highest priority first (compares the second's priority with the first's).
    bool operator()(const Extension& a, const Extension& b) const { return b.priority < a.priority; }

    // Calls each extension of the kind in list order; the successes are counted.
    int AttachExtensions(Utility::HiddenMenuExtension kind, Utility::HiddenMenuArguments& arguments);
    void Close();

    std::string backToSceneName;
    float safeAreaTopOffset = 0;
    engine::Ref<engine::RectTransform> mainContentTran;
    engine::Ref<engine::RectTransform> loadProgressRect;
    engine::Ref<engine::RectTransform> mainScrollRect;
    std::vector<Extension> extensions;

    // Rows and heights of the last build, for tests and the layout.
    int utilityRows = 0;
    float contentHeight = 0;
    bool built = false;

private:
    static engine::Routine Build(std::shared_ptr<HiddenWindow> self);
    void BuildContainer();
    void CollectExtensions();
    float BuildInfoText(float y);
    float BuildControlLines(float y);
    float BuildBlocks(float y);

    engine::Ref<engine::SceneObject> m_Loading;
};

}  // namespace Zell
