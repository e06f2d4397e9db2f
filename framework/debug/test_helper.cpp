/*
 * Draws a movable debug overlay: a button with the frame rate, a panel with scene facts and a time
 * scale slider, and a log of errors. OnEnable sets the layout and subscribes to log entries and
 * advert visibility, and OnDisable undoes the subscriptions. LateUpdate handles dragging and
 * refreshes the figures about once a second, while OnOverlayGUI draws from the state gathered by
 * the others and turns clicks into calls.
 */
#include "framework/debug/test_helper.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/platform/app.h"
#include "engine/time/time.h"
#include "engine/input/input.h"
#include "engine/render/screen.h"
#include "engine/scene/scene.h"
#include "framework/ads/ads_interop.h"
#include "framework/audio/audio_controller_base.h"
#include "engine/formats/text.h"

namespace Zell {
namespace {

using AdsInterop = ADS::Core::AdsInterop;

}  // namespace

void TestHelper::OnEnable() {
    const float w = static_cast<float>(engine::Screen::Width());
    const float h = static_cast<float>(engine::Screen::Height());
    // Used as characters per line when wrapped lines are estimated; a landscape screen fits twice
    // as many.
    maxLogLineCount = w < h ? 55 : 110;
    // Sized from the longer and shorter sides, so both orientations give the same button: 1080 by
    // 1920 makes it 124.8 by 64.8.
    mainBtnRect = engine::Rect(0.01f * w, 0.5f * h, 0.065f * std::max(w, h), 0.06f * std::min(w, h));
    systemInfoRect = engine::Rect(5, 0, w / 2, h / 2);
    m_LogHandler = engine::Log::AddMainThreadHandler([this](const engine::LogEntry& e) { HandleLog(e); });
    AdsInterop::AddOnFullscreenAdVisibilityChanged({this, &TestHelper::OnFullscreenAdVisibilityChanged});
}

void TestHelper::OnDisable() {
    if (m_LogHandler) engine::Log::RemoveMainThreadHandler(m_LogHandler);
    m_LogHandler = 0;
    // Must name the same object and method pair that OnEnable added.
    AdsInterop::RemoveOnFullscreenAdVisibilityChanged({this, &TestHelper::OnFullscreenAdVisibilityChanged});
}

// Estimates the extra lines that wrapping adds: at 55 characters a line, 120 characters add 2 and
// 54 add none. The check prevents a division by zero before OnEnable has set the limit.
void TestHelper::AddLength(size_t length) {
    if (maxLogLineCount > 0)
        additionalLine += static_cast<int>(length / static_cast<size_t>(maxLogLineCount));
}

void TestHelper::HandleLog(const engine::LogEntry& entry) {
    if (entry.type == engine::LogType::Log || entry.type == engine::LogType::Warning) return;
    ++errorsCount;
    errorsList += "-- " + entry.message + "\n";
    AddLength(entry.message.size());
    std::istringstream lines(entry.stackTrace);
    std::string line;
    // The count rises only for lines that are kept, so blank ones do not use up the three stack
    // lines shown per error.
    for (int shown = 0; shown < 3 && std::getline(lines, line);) {
        if (line.empty()) continue;
        errorsList += " > " + line + "\n";
        AddLength(line.size());
        ++shown;
    }
    errorsList += "\n";
}

void TestHelper::OnFullscreenAdVisibilityChanged(bool visible) {
    if (visible) ++interShownCount;
}

void TestHelper::MeasureFrameRate(float unscaledDelta) {
    // Written as a negation so that NaN is rejected along with zero and negative values.
    if (!(unscaledDelta > 0)) return;
    const float fps = std::floor(1.0f / unscaledDelta);
    // Converting a float outside the range of int is undefined, so huge rates are capped first. A
    // delta of 0.016 gives 62.
    lastFPS = fps >= 2147483647.0f ? 2147483647 : static_cast<int>(fps);
}

std::string TestHelper::FpsText(int fps) {
    // Below 15 is red, 15 to 49 orange, and from 50 there is no tag. The closing tag below must
    // use the same limit of 49.
    std::string text = fps < 15 ? "<color=red>" : fps <= 49 ? "<color=orange>" : "";
    text += " FPS: " + std::to_string(fps);
    if (fps <= 49) text += "</color>";
    return text;
}

void TestHelper::RefreshInfo() {
    const int since = static_cast<int>(engine::Time::SinceSceneLoad());
    const int total = static_cast<int>(engine::Time::UnscaledElapsed());
    char clock[32];
    // 125 seconds reads 02:05. Minutes are not split into hours, so 3600 seconds reads 60:00.
    std::snprintf(clock, sizeof clock, "%02d:%02d", total / 60, total % 60);
    totalSystemInfo = "Scene: <b>" + engine::SceneManager::ActiveScene().Name() +
                      "</b> : " + std::to_string(since) + " sec" + "\nInter count " +
                      std::to_string(interShownCount) + "\nTime: " + clock + FpsText(lastFPS);
}

void TestHelper::LateUpdate() {
    const engine::Vector3 mouse = engine::Input::MousePosition();
    // The mouse's y runs up from the bottom and overlay rectangles run down from the top: 1800 on
    // a 1920 high screen becomes 120.
    const engine::Vector2 pointer(mouse.x, static_cast<float>(engine::Screen::Height()) - mouse.y);
    if (engine::Input::GetMouseButtonDown(0) && mainBtnRect.Contains(pointer)) {
        drag = true;
        // Keeps the distance from the pointer to the button's centre, so the button does not jump
        // to the pointer when a drag begins.
        startTouch = mainBtnRect.Center() - pointer;
    }
    if (drag && engine::Input::GetMouseButton(0)) {
        mainBtnRect.x = pointer.x + startTouch.x - mainBtnRect.width / 2;
        mainBtnRect.y = pointer.y + startTouch.y - mainBtnRect.height / 2;
    }
    // The second test also ends the drag if the release event itself was missed.
    if (engine::Input::GetMouseButtonUp(0) || !engine::Input::GetMouseButton(0)) drag = false;

    const float now = engine::Time::UnscaledElapsed();
    if (now > nextUpdateTime) {
        nextUpdateTime = now + 1;
        // Samples the delta of this one frame; it is not an average over the second.
        MeasureFrameRate(engine::Time::UnscaledDelta());
        if (open) RefreshInfo();
    }
}

void TestHelper::OnSliderMoved(float value) {
    // Whole slider steps become half steps of time scale: 3.7 is floored to 3 and gives 1.5.
    engine::Time::SetTimeScale(std::floor(value) * 0.5f);
    if (!firstChange) {
        firstChange = true;
        Utility::AudioCoreBridge::ChangeHandleTimeScaleForAudio(true);
    }
}

void TestHelper::OpenErrorsLog() {
    // The open log shows a copy, so errors that arrive meanwhile do not outgrow the height
    // computed here.
    errorContent = errorsList;
    const float lineHeight = labelStyle.LineHeight();
    const int breaks = static_cast<int>(std::count(errorContent.begin(), errorContent.end(), '\n'));
    errorContentRect = engine::Rect(0, 0, 0.95f * static_cast<float>(engine::Screen::Width()),
                                    lineHeight * static_cast<float>(breaks + additionalLine));
    // Starts the view at the end, where the newest errors are.
    scrollPosition.y = errorContentRect.height;
    // Taps must not reach the game while the log is open.
    eventSystem = engine::ui::EventSystem::Current();
    if (eventSystem) eventSystem->SetEnabled(false);
    openErrorsLog = true;
}

void TestHelper::CloseErrorsLog() {
    errorContent.clear();
    // Enables the very event system that OpenErrorsLog disabled, even if another has become
    // current since.
    if (eventSystem) eventSystem->SetEnabled(true);
    eventSystem.Reset();
    openErrorsLog = false;
}

void TestHelper::CopyErrors() const {
    engine::App::SetClipboardText(errorsList);
}

void TestHelper::OnOverlayGUI() {
    namespace ov = engine::overlay;
    if (!m_StylesReady) {
        m_StylesReady = true;
        btnStyle = ov::Skin::Default().button;
        labelStyle = ov::Skin::Default().label;
        btnStyle.fontSize = labelStyle.fontSize = static_cast<int>(mainBtnRect.height / 2);
    }
    const float W = static_cast<float>(engine::Screen::Width());
    const float H = static_cast<float>(engine::Screen::Height());
    if (openErrorsLog) {
        scrollPosition = ov::BeginScrollView(engine::Rect(5, 0, W - 15, H), scrollPosition, errorContentRect);
        ov::Label(errorContentRect, errorContent, &labelStyle);
        // An unseen button lies over the log so that a tap on it closes the view; 20 units on the
        // right stay outside it.
        engine::overlay::Style invisible = btnStyle;
        invisible.textColor = engine::Color::Clear();
        const bool close = ov::Button(engine::Rect(errorContentRect.x, errorContentRect.y,
                                                   errorContentRect.width - 20, errorContentRect.height),
                                      "", &invisible);
        ov::EndScrollView();
        // Waits until the scroll view has ended, because its begin and end calls must stay paired.
        if (close) CloseErrorsLog();
        return;
    }
    const engine::Rect& b = mainBtnRect;
    if (ov::Button(b, open ? "Hide" : std::to_string(lastFPS), &btnStyle)) open = !open;
    if (open) {
        ov::Label(systemInfoRect, totalSystemInfo, &labelStyle);
        // The inverse of OnSliderMoved: a scale of 1 sits at 2. Comparing with this value leaves a
        // scale set elsewhere, such as 1.25, untouched until the slider is moved.
        const float shown = engine::Time::TimeScale() * 2;
        const float value =
            ov::HorizontalSlider(engine::Rect(b.x + 1.1f * b.width, b.y, 3 * b.width, b.height), shown, 0, 6);
        if (value != shown) OnSliderMoved(value);
        const std::string scale = engine::text::ToString(engine::Time::TimeScale());
        ov::Label(engine::Rect(b.x + 1.1f * b.width, b.y - b.height, 3 * b.width, b.height),
                  std::string("<b>Scale x") + scale + "</b>", &labelStyle);
    }
    if (errorsCount > 0) {
        if (ov::Button(engine::Rect(b.x, b.y + b.height + 3, 2 * b.width, b.height),
                       "ERRORS: " + std::to_string(errorsCount), &btnStyle))
            OpenErrorsLog();
        if (ov::Button(engine::Rect(b.x, b.y + 2 * b.height + 6, 2 * b.width, b.height), "Click to copy",
                       &btnStyle))
            CopyErrors();
    }
}

}  // namespace Zell
