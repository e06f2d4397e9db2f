/*
 * Keeps the hidden menu's providers in two lists, one filled during static initialisation and one
 * for a single run, and joins them on request. The Register helpers wrap functions of different
 * shapes into one call signature over HiddenMenuArguments, so the menu can run a provider without
 * knowing its shape.
 */
#include "framework/debug/hidden_menu_extension.h"

#include "engine/base/static_reset.h"

namespace Zell::Utility {
namespace {

// A function-local static is built on first use, so registrations made by static initialisers in
// other source files work in whatever order those files are initialised.
std::vector<HiddenMenuProvider>& Program() {
    static std::vector<HiddenMenuProvider> list;
    return list;
}

std::vector<HiddenMenuProvider>& ForRun() {
    static std::vector<HiddenMenuProvider> list;
    return list;
}

std::vector<HiddenMenuProvider>& Combined() {
    static std::vector<HiddenMenuProvider> list;
    return list;
}

// Program() is left out of the reset: static initialisers fill it once per process and would not
// fill it again.
ENGINE_STATIC_RESET([] { ForRun().clear(); });

}  // namespace

// The returned list size gives callers a value to initialise a static with, which is how
// registration runs without an explicit call.
int HiddenMenuExtensions::Register(HiddenMenuProvider provider) {
    Program().push_back(std::move(provider));
    return static_cast<int>(Program().size());
}

int HiddenMenuExtensions::RegisterBuildInfo(HiddenMenuExtensionAttribute mark, std::string target,
                                            std::string method, std::function<void(std::string&)> fn) {
    return Register(
        {mark, std::move(target), std::move(method), [fn](HiddenMenuArguments& a) { fn(*a.info); }});
}

int HiddenMenuExtensions::RegisterRect(HiddenMenuExtensionAttribute mark, std::string target,
                                       std::string method,
                                       std::function<void(const engine::Ref<engine::RectTransform>&)> fn) {
    return Register(
        {mark, std::move(target), std::move(method), [fn](HiddenMenuArguments& a) { fn(a.rect); }});
}

int HiddenMenuExtensions::RegisterBlock(
    std::string target, std::string method, int priority,
    std::function<float(const engine::Ref<engine::RectTransform>&, float)> fn) {
    // The result of fn replaces the running height, so fn must return the new total and not just
    // its own height.
    return Register({{HiddenMenuExtension::GUIBlock, priority},
                     std::move(target),
                     std::move(method),
                     [fn](HiddenMenuArguments& a) { a.contentHeight = fn(a.rect, a.contentHeight); }});
}

int HiddenMenuExtensions::RegisterClosed(std::string target, std::string method, int priority,
                                         std::function<void()> fn) {
    return Register({{HiddenMenuExtension::OnClosed, priority},
                     std::move(target),
                     std::move(method),
                     [fn](HiddenMenuArguments&) { fn(); }});
}

const std::vector<HiddenMenuProvider>& HiddenMenuExtensions::All() {
    // The joined vector is shared and rebuilt here, so a later call invalidates iterators into an
    // earlier result.
    auto& all = Combined();
    all = Program();
    all.insert(all.end(), ForRun().begin(), ForRun().end());
    return all;
}

void HiddenMenuExtensions::AddForRun(HiddenMenuProvider provider) {
    ForRun().push_back(std::move(provider));
}

void HiddenMenuExtensions::ClearForRun() {
    ForRun().clear();
}

}  // namespace Zell::Utility
