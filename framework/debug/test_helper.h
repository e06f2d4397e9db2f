#pragma once
// The tester's overlay on the persistent service object: a draggable button
// with the frame rate, scene and advert facts, a time-scale slider, and the
// log of errors seen while it exists.
#include <string>

#include "engine/base/log.h"
#include "engine/core/component.h"
#include "engine/math/rect.h"
#include "engine/math/vector.h"
#include "engine/overlay/overlay.h"
#include "engine/ui/event_system.h"
#include "framework/debug/hidden_information.h"

namespace Zell {

class HiddenInformation::TestHelper : public engine::Behaviour {
public:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnOverlayGUI() override;

    void HandleLog(const engine::LogEntry& entry);
    void OnFullscreenAdVisibilityChanged(bool visible);
    // Whole part of 1 / the frame time; a zero frame time keeps the last value.
    void MeasureFrameRate(float unscaledDelta);
    void RefreshInfo();
    // The slider's value: whole part of it, halved.
    void OnSliderMoved(float value);
    void OpenErrorsLog();
    void CloseErrorsLog();
    void CopyErrors() const;
    // "<color=red>" under 15, "<color=orange>" up to 49.
    static std::string FpsText(int fps);

    engine::Rect mainBtnRect;
    engine::Rect systemInfoRect;
    engine::Rect errorContentRect;
    engine::Ref<engine::ui::EventSystem> eventSystem;
    engine::overlay::Style btnStyle;
    engine::overlay::Style labelStyle;
    int errorsCount = 0;
    int additionalLine = 0;
    int interShownCount = 0;
    int maxLogLineCount = 55;
    int lastFPS = 0;
    float nextUpdateTime = 0;
    bool open = true;
    bool openErrorsLog = false;
    bool drag = false;
    bool firstChange = false;
    std::string totalSystemInfo;
    std::string errorContent;
    std::string errorsList;
    engine::Vector2 scrollPosition;
    engine::Vector2 startTouch;

private:
    void AddLength(size_t length);

    engine::SinkId m_LogHandler = 0;
    bool m_StylesReady = false;
};

using TestHelper = HiddenInformation::TestHelper;

}  // namespace Zell
