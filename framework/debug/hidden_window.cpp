/*
 * Builds the debug menu window step by step in a coroutine, so that the work is spread over frames
 * while a progress bar shows. Create makes the window, ties its lifetime to its root object and
 * starts Build, which lays out the container, sorts the providers, then adds the information text,
 * the control rows and the blocks from top to bottom. A running contentHeight passes through these
 * steps and tells each where to start. Providers are called through one guarded function, so one
 * that throws a standard exception does not stop the rest.
 */
#include "framework/debug/hidden_window.h"

#include <algorithm>
#include <functional>

#include "engine/platform/app.h"
#include "engine/platform/device.h"
#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/render/screen.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "framework/core/coroutine_handler.h"
#include "framework/core/service_container.h"
#include "framework/debug/test_helper.h"
#include "framework/services/const_settings.h"
#include "framework/services/in_app_review.h"

namespace Zell {
namespace detail {
void MarkHiddenMenuOpened();
}

namespace {

using Utility::HiddenMenuArguments;
using Utility::HiddenMenuExtension;

// Weak, so remembering the last window does not keep it alive.
std::weak_ptr<HiddenInformation::HiddenWindow> s_Last;
ENGINE_STATIC_RESET([] { s_Last.reset(); });

// Carries the strong reference to the window, so the window lives at least as long as its root
// object without the caller of Create having to keep the result.
class HiddenWindowHolder : public engine::Component {
public:
    std::shared_ptr<HiddenInformation::HiddenWindow> window;
};

engine::Ref<engine::ui::Image> Paint(engine::SceneObject& obj, engine::Color color) {
    auto image = obj.AddComponent<engine::ui::Image>();
    image->SetColor(color);
    return image;
}

// Ends with a line break so that the first provider's text starts on its own line; BuildInfoText
// removes the last break again.
std::string DeviceLine() {
    return engine::App::Identifier() + ": <b>" + engine::App::Version() + "</b>\n" + "Engine: <b>" +
           engine::App::EngineVersion() + "</b> Prototype: <b>" + ConstSettings::version +
           "</b>\nCore: " + std::to_string(engine::Device::ProcessorCount()) + "x" +
           std::to_string(engine::Device::ProcessorFrequencyMHz()) + "hz " +
           engine::Device::OperatingSystem() + " RAM: " + std::to_string(engine::Device::SystemMemoryMB()) +
           " GPU: " + std::to_string(engine::Device::GraphicsMemoryMB()) + "\n";
}

// A provider that throws is logged and skipped.
bool Call(const HiddenInformation::HiddenWindow::Extension& extension, HiddenMenuArguments& arguments) {
    // Handles std::exception and types derived from it. Callers use the result to leave a failed
    // provider out of their counts and heights.
    try {
        extension.method.call(arguments);
        return true;
    } catch (const std::exception& e) {
        engine::Log::Exception(engine::Exception(
            "Hidden menu attach " + engine::EnumInfo<HiddenMenuExtension>::ToString(extension.type) +
                " extension failed. Target: " + extension.method.target + "." + extension.method.method,
            e));
        return false;
    }
}

}  // namespace

std::shared_ptr<HiddenInformation::HiddenWindow> HiddenInformation::HiddenWindow::Create(
    const std::string& backToSceneName) {
    return Create(backToSceneName, CreateSimpleCanvas());
}

std::shared_ptr<HiddenInformation::HiddenWindow> HiddenInformation::HiddenWindow::Create(
    const std::string& backToSceneName, const engine::Ref<engine::RectTransform>& parent) {
    auto window = std::make_shared<HiddenWindow>(backToSceneName, parent);
    // The holder is attached before the build starts, because the build and the Close button both
    // rely on the window being owned by a shared pointer.
    window->baseObject->AddComponent<HiddenWindowHolder>()->window = window;
    s_Last = window;
    CoroutineHandler::Start(std::make_shared<engine::Routine>(Build(window)));
    return window;
}

HiddenInformation::HiddenWindow::HiddenWindow(const std::string& backToSceneName_,
                                              const engine::Ref<engine::RectTransform>& parent)
    : CanvasConstructor("HiddenMenu", parent), backToSceneName(backToSceneName_) {
    detail::MarkHiddenMenuOpened();
    const float screenHeight = static_cast<float>(engine::Screen::Height());
    // Scales the safe area's offset from screen pixels to the parent's units: with a parent 1920
    // high, an offset of 100 on a 2400 pixel screen gives 80. The parent must already have its
    // size here.
    safeAreaTopOffset = parent->GetRect().height * (engine::Screen::SafeArea().y / screenHeight);
}

// The window is taken by value, so the coroutine keeps the C++ object alive while it is suspended.
// Its scene objects can still be destroyed between frames, which is why alive() is asked after
// each yield before anything is touched.
engine::Routine HiddenInformation::HiddenWindow::Build(std::shared_ptr<HiddenWindow> self) {
    auto alive = [&self] { return static_cast<bool>(self->baseObject); };
    co_yield nullptr;
    if (!alive()) co_return;
    self->contentHeight = self->safeAreaTopOffset + 5;
    self->BuildContainer();

    co_yield nullptr;
    if (!alive()) co_return;
    self->CollectExtensions();
    self->loadProgressRect->SetAnchorMax({0.4f, 0.5f});

    co_yield nullptr;
    if (!alive()) co_return;
    // BuildInfoText and BuildControlLines return their own height, which is added. BuildBlocks
    // further down returns the new total, which is assigned.
    self->contentHeight += self->BuildInfoText(self->contentHeight);
    self->mainContentTran->SetSizeDelta({-rightScrollOffset, self->contentHeight});
    self->loadProgressRect->SetAnchorMax({0.5f, 0.5f});

    co_yield nullptr;
    if (!alive()) co_return;
    self->contentHeight += self->BuildControlLines(self->contentHeight);
    self->mainContentTran->SetSizeDelta({-rightScrollOffset, self->contentHeight});
    self->loadProgressRect->SetAnchorMax({0.7f, 0.5f});

    co_yield nullptr;
    if (!alive()) co_return;
    self->contentHeight = self->BuildBlocks(self->contentHeight);
    self->mainContentTran->SetSizeDelta({-rightScrollOffset, self->contentHeight});
    if (self->m_Loading) engine::Destroy(*self->m_Loading);
    // Set only when every step has run; a window destroyed midway leaves it false.
    self->built = true;
}

// The lock can succeed after the scene objects are gone, since a caller or the build may still
// hold the window, so the root object is tested as well.
std::shared_ptr<HiddenInformation::HiddenWindow> HiddenInformation::HiddenWindow::LastOpened() {
    auto window = s_Last.lock();
    return window && window->baseObject ? window : nullptr;
}

void HiddenInformation::HiddenWindow::BuildContainer() {
    Paint(*baseObject, engine::Color(0, 0.208f, 0.208f, 1));
    const engine::Rect safe = engine::Screen::SafeArea();
    const float w = static_cast<float>(engine::Screen::Width());
    mainContentTran = AddRectView(baseTran, 1000, mainScrollRect);
    // Anchors are fractions of the screen width, which keeps the view inside the side insets: a
    // safe area from 100 to 2300 on a 2400 pixel screen gives about 0.042 and 0.958. Vertically
    // the view spans its whole parent; the top inset is already part of contentHeight.
    mainScrollRect->SetAnchorMin({safe.x / w, 0});
    mainScrollRect->SetAnchorMax({(safe.x + safe.width) / w, 1});
    mainScrollRect->SetSizeDelta({0, 0});
    // Moves the content 12.5 units left, half the scrollbar's width. Build pairs this with a width
    // delta of -25, so change the two together.
    mainContentTran->SetAnchoredPosition({-rightScrollOffset / 2, 0});

    auto scrollObj = AddObject("Scroll", mainScrollRect, engine::Vector4(1, 0, 1, 1),
                               engine::Rect(0, 0, rightScrollOffset, 0), 1, 0.5f);
    Paint(*scrollObj, engine::Color(1, 1, 1, 0.7f));
    auto scrollbar = scrollObj->AddComponent<engine::ui::Scrollbar>();
    scrollbar->SetDirection(engine::ui::SliderDirection::BottomToTop);
    engine::Ref<engine::RectTransform> handleRect;
    auto handle = AddObject("Handle", engine::Ref<engine::RectTransform>(scrollObj->GetRectTransform()),
                            handleRect, engine::Vector4(0, 0, 1, 1), engine::Rect(0, 0, 0, 0));
    scrollbar->SetTargetGraphic(Paint(*handle, engine::Color(0.63f, 1, 0.63f, 1)));
    scrollbar->SetHandleRect(handleRect);
    auto view = mainScrollRect->GetSceneObject().GetComponent<engine::ui::ScrollView>();
    view->SetVerticalScrollbar(scrollbar);
    view->SetVerticalScrollbarVisibility(engine::ui::ScrollbarVisibility::HideWhenFits);

    engine::Ref<engine::RectTransform> loadingRect;
    // Covers the view until Build destroys it. The right anchor of the bar inside starts at 0.2
    // and is moved to 0.4, 0.5 and 0.7 as steps finish.
    m_Loading = AddObject("Loading", mainScrollRect, loadingRect, engine::Vector4(0, 0, 1, 1),
                          engine::Rect(0, 0, 0, 0));
    Paint(*m_Loading, engine::Color(0.6f, 0.6f, 0.6f, 0.7f));
    AddObject("Progress", loadingRect, loadProgressRect, engine::Vector4(0.1f, 0.5f, 0.2f, 0.5f),
              engine::Rect(0, 0, 0, 70));
    Paint(loadProgressRect->GetSceneObject(), engine::Color(0.3f, 1, 0.3f, 1));
}

void HiddenInformation::HiddenWindow::CollectExtensions() {
    extensions.clear();
    // Providers are copied, because the list returned by All() is rebuilt on the next call.
    for (const auto& provider : Utility::HiddenMenuExtensions::All())
        extensions.push_back({provider.mark.type, provider.mark.priority, provider});
    // The window itself is the comparator; std::cref stops the sort from copying it. Stability
    // keeps registration order among equal priorities: 0, 100, 0 becomes 100, then the two zeros
    // in their first order.
    std::stable_sort(extensions.begin(), extensions.end(), std::cref(*this));
}

// All providers of the kind receive the same arguments object, so what one appends to the
// information text is there for the next.
int HiddenInformation::HiddenWindow::AttachExtensions(HiddenMenuExtension kind,
                                                      HiddenMenuArguments& arguments) {
    int count = 0;
    for (const auto& extension : extensions) {
        if (extension.type == kind && extension.method.call && Call(extension, arguments)) ++count;
    }
    return count;
}

float HiddenInformation::HiddenWindow::BuildInfoText(float y) {
    std::string info = DeviceLine();
    HiddenMenuArguments args;
    args.info = &info;
    AttachExtensions(HiddenMenuExtension::BuildInfo, args);
    // A closing line break would otherwise be counted as one more, empty line.
    if (!info.empty() && info.back() == '\n') info.pop_back();
    // Each line gets 30 units: text with three breaks left has four lines and is 120 high.
    const float height = 30.0f * static_cast<float>(1 + std::count(info.begin(), info.end(), '\n'));
    auto text =
        AddText(mainContentTran, engine::Vector4(0, 1, 1, 1), engine::Rect(0, -y, 0, height), 0.5f, 1);
    text->SetText(info);
    text->SetAlignment(engine::ui::TextAnchor::UpperCenter);
    text->SetColor(engine::Color::White());
    text->SetBestFit(true);
    text->SetMaxSize(30);
    text->GetSceneObject().AddComponent<engine::ui::Outline>();
    text->GetRectTransform().SetSizeDelta({0, height});
    return height;
}

float HiddenInformation::HiddenWindow::BuildControlLines(float y) {
    auto container = AddVertical(mainContentTran);
    auto first = AddHorizontal(container);
    AddButton(first, "Rate app", engine::Action<>(engine::ActionKey(nullptr, "HiddenMenu.RateApp"), [] {
                  Services::InAppReview::Launch();
              }));
    const bool helperOn =
        ServiceContainer::container() && ServiceContainer::container()->GetComponent<TestHelper>().IsSet();
    AddToggle(first, "Test Helper", helperOn,
              ChangeToggle::Handler(
                  engine::ActionKey(nullptr, "HiddenMenu.TestHelper"), [](ChangeToggle&, bool on) {
                      // Looked up again at the time of the change, as the helper may have come or
                      // gone since the menu was built.
                      auto existing = ServiceContainer::container()
                                          ? ServiceContainer::container()->GetComponent<TestHelper>()
                                          : engine::Ref<TestHelper>();
                      if (on && !existing)
                          ServiceContainer::AddComponent<TestHelper>();
                      else if (!on && existing)
                          engine::Destroy(*existing);
                  }));
    AddButton(first, "Clear data", engine::Action<>(engine::ActionKey(nullptr, "HiddenMenu.ClearData"), [] {
                  engine::Store().DeleteAll();
                  engine::Store().Save();
              }));
    // The handler is stored by a button inside the window, so it holds a weak reference and does
    // not prolong the window's life.
    std::weak_ptr<HiddenWindow> weak = weak_from_this();
    AddButton(first, "Close", engine::Action<>(engine::ActionKey(this, "HiddenMenu.Close"), [weak] {
                  if (auto self = weak.lock()) self->Close();
              }));

    // Rows of 7 in landscape, 4 in portrait.
    const int perRow = engine::Screen::Height() < engine::Screen::Width() ? 7 : 4;
    utilityRows = 0;
    // Starting as if a row were full makes the first provider open one, and no row is made when
    // there are no providers. Nine successful providers in landscape give rows of 7 and 2.
    int inRow = perRow;
    engine::Ref<engine::RectTransform> row;
    for (const auto& extension : extensions) {
        if (extension.type != HiddenMenuExtension::Utility || !extension.method.call) continue;
        if (inRow == perRow) {
            row = AddHorizontal(container);
            ++utilityRows;
            inRow = 0;
        }
        HiddenMenuArguments args;
        args.rect = row;
        if (Call(extension, args)) ++inRow;
    }
    // A row opened only for providers that failed holds nothing.
    if (row && inRow == 0) {
        engine::DestroyImmediate(row->GetSceneObject());
        --utilityRows;
    }

    int handlers = 0;
    // If a handler throws, the count stays 0 and no height is reserved for any of them. Otherwise
    // each handler is taken to add one line.
    try {
        HiddenInformation::onCreateGUI().Invoke(container);
        handlers = HiddenInformation::onCreateGUI().Count();
    } catch (const std::exception& e) {
        engine::Log::Exception(e);
    }
    HiddenMenuArguments lineArgs;
    lineArgs.rect = container;
    const int lines = AttachExtensions(HiddenMenuExtension::GUILine, lineArgs);

    // The 1 stands for the fixed first row. Two utility rows, one handler and one provider line
    // give 70 * 5 = 350.
    const float height = singleControllLineHeight * static_cast<float>(1 + utilityRows + handlers + lines);
    // Pivot and anchors sit at the top edge, so a position of -y puts the container y units below
    // the top of the content.
    container->SetPivot({0, 1});
    container->SetAnchorMin({0, 1});
    container->SetAnchorMax({1, 1});
    container->SetAnchoredPosition({0, -y});
    container->SetSizeDelta({0, height});
    return height;
}

// Each block gets fresh arguments holding the height so far. A block that throws leaves that
// height as it was, so the next one starts in the same place.
float HiddenInformation::HiddenWindow::BuildBlocks(float y) {
    float height = y;
    for (const auto& extension : extensions) {
        if (extension.type != HiddenMenuExtension::GUIBlock || !extension.method.call) continue;
        HiddenMenuArguments args;
        args.rect = mainContentTran;
        args.contentHeight = height;
        if (Call(extension, args)) height = args.contentHeight;
    }
    return height;
}

void HiddenInformation::HiddenWindow::Close() {
    HiddenMenuArguments args;
    // Closing providers run before the scene load is requested, and also when there is no scene to
    // return to. In that case Close does nothing more.
    AttachExtensions(HiddenMenuExtension::OnClosed, args);
    if (backToSceneName.empty()) return;
    auto op = engine::SceneManager::LoadSceneAsync(backToSceneName, engine::LoadMode::Single);
    // The scene just loaded may have no event system, and its controls would then not react to
    // input.
    if (op) op->Completed([](engine::AsyncOperation&) { CanvasConstructor::CreateEventSystemIfNotExist(); });
}

}  // namespace Zell
