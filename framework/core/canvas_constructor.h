#pragma once
// Plain interface screens built in code from the toolkit's standard elements.
// An instance owns one root object that fills its parent; the static builders
// work under any parent rectangle.
#include <string>

#include "engine/ui/canvas.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/events/action.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"

namespace engine::ui {
class Button;
class Font;
class Image;
class InputField;
class Text;
class Toggle;
}  // namespace engine::ui

namespace Zell {

class CanvasConstructor {
public:
    // The live part of a toggle row: the flag shows the state, the event tells the caller.
    class ChangeToggle {
    public:
        using Handler = engine::Action<ChangeToggle&, bool>;

        ChangeToggle(engine::Ref<engine::ui::Image> background, engine::Ref<engine::ui::Text> label,
                     engine::Ref<engine::ui::Toggle> toggle);

        // On: the flag covers the left half in green; off: the right half in red. Then raises the event.
        void OnChange(bool isOn);

        void AddOnChangeEvent(const Handler& handler) { m_OnChangeEvent.Add(handler); }
        void RemoveOnChangeEvent(const Handler& handler) { m_OnChangeEvent.Remove(handler); }

        engine::Ref<engine::ui::Image> background;
        engine::Ref<engine::ui::Text> label;
        engine::Ref<engine::ui::Toggle> toggle;

    private:
        engine::Event<ChangeToggle&, bool> m_OnChangeEvent;
    };

    // Under the service canvas.
    explicit CanvasConstructor(const std::string& nameObj);
    CanvasConstructor(const std::string& nameObj, const engine::Ref<engine::RectTransform>& canvasRect);
    virtual ~CanvasConstructor() = default;

    engine::Ref<engine::SceneObject> baseObject;
    engine::Ref<engine::RectTransform> baseTran;

    // The font of every built text; loaded on the first text. Unset when none could be loaded.
    static engine::Ref<engine::ui::Font> defaultFont();

    // An object "EventSystem" with an event system and an input module, unless one is current.
    static void CreateEventSystemIfNotExist();
    // A new object with a canvas in the given mode, click hit-testing and a
    // screen-size scaler that keeps the whole reference area visible.
    static engine::Ref<engine::ui::Canvas> CreateCanvas(const std::string& nameObj,
                                                        engine::ui::RenderMode renderMode,
                                                        engine::Ref<engine::RectTransform>& rect);
    static engine::Ref<engine::RectTransform> CreateCanvas(const std::string& nameObj,
                                                           engine::ui::RenderMode renderMode,
                                                           int sortingOrder);
    // "SimpleCanvas": an overlay at sorting order -500 scaled from 700 x 700.
    static engine::Ref<engine::RectTransform> CreateSimpleCanvas();

    // A new empty object under `parent`. `anchor` is (min x, min y, max x, max y);
    // `rect` is (anchored x, anchored y, size delta x, size delta y).
    static engine::Ref<engine::SceneObject> AddObject(const std::string& name,
                                                      const engine::Ref<engine::RectTransform>& parent,
                                                      engine::Ref<engine::RectTransform>& rectTran);
    static engine::Ref<engine::SceneObject> AddObject(const std::string& name,
                                                      const engine::Ref<engine::RectTransform>& parent,
                                                      engine::Ref<engine::RectTransform>& rectTran,
                                                      engine::Vector4 anchor, engine::Rect rect,
                                                      float pivotX = 0.5f, float pivotY = 0.5f);
    static engine::Ref<engine::SceneObject> AddObject(const std::string& name,
                                                      const engine::Ref<engine::RectTransform>& parent,
                                                      engine::Vector4 anchor, engine::Rect rect,
                                                      float pivotX = 0.5f, float pivotY = 0.5f);

    // "Horizontal": a row with spacing 10 and margins of 5.
    static engine::Ref<engine::RectTransform> AddHorizontal(const engine::Ref<engine::RectTransform>& parent);
    // The same row, full width, `height` high, its top `positionY` below the parent's top.
    static engine::Ref<engine::RectTransform> AddHorizontal(const engine::Ref<engine::RectTransform>& parent,
                                                            float height, float positionY);
    // "Vertical": a column with the toolkit's defaults.
    static engine::Ref<engine::RectTransform> AddVertical(const engine::Ref<engine::RectTransform>& parent);

    // "Text": black, best fit, centred.
    static engine::Ref<engine::ui::Text> AddText(const engine::Ref<engine::RectTransform>& parent,
                                                 engine::Vector4 anchor, engine::Rect rect,
                                                 float pivotX = 0.5f, float pivotY = 0.5f);
    static engine::Ref<engine::ui::Text> AddText(const engine::Ref<engine::RectTransform>& parent,
                                                 engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                                                 float height = 0);
    // A full-width line `height` high whose top lies `positionY` below the parent's top.
    static engine::Ref<engine::ui::Text> AddText(const std::string& label,
                                                 const engine::Ref<engine::RectTransform>& parent,
                                                 float height, float positionY);

    static engine::Ref<engine::ui::Button> AddButton(const engine::Ref<engine::RectTransform>& parent,
                                                     const std::string& label,
                                                     const engine::Action<>& onClick);
    // `onChange` hears the user's changes, not the initial state.
    static engine::Ref<engine::ui::Toggle> AddToggle(const engine::Ref<engine::RectTransform>& parent,
                                                     const std::string& label, bool isOn,
                                                     const ChangeToggle::Handler& onChange);
    // "RectView", a vertical scroll view; returns its "Content" rectangle.
    static engine::Ref<engine::RectTransform> AddRectView(const engine::Ref<engine::RectTransform>& parent,
                                                          float contentHeight,
                                                          engine::Ref<engine::RectTransform>& viewTran);
    static engine::Ref<engine::ui::InputField> AddInputField(
        const engine::Ref<engine::RectTransform>& parent);
};

}  // namespace Zell
