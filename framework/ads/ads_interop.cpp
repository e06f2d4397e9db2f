/*
 * Holds one shared record of advert flags and two change events behind static accessors. Each
 * accessor goes through Store(), which seeds the record on first use, so the type sets can be read
 * before InitAndGetAd has run. The event setters write the field first and then invoke the
 * handlers.
 */
#include "framework/ads/ads_interop.h"

#include "engine/base/static_reset.h"

namespace Zell::ADS::Core {

namespace {

struct State {
    bool initialised = false;
    AdTypeFlags supported = AdTypeFlags::None;
    AdTypeFlags enabledAdsFlags = AdTypeFlags::None;
    bool muteSoundsField = false;
    bool fullscreenAdVisibleField = false;
    bool children_audience = false;
    SafeEventPtr<bool> onMuteSoundsChanged;
    SafeEventPtr<bool> onFullscreenAdVisibilityChanged;
};

State s_State;

// Replaces the whole record, handlers included, so subscribers have to add themselves again, and
// the next Store() call seeds the type sets anew.
ENGINE_STATIC_RESET([] { s_State = State{}; });

// Created on first use with every advert type.
State& Store() {
    if (!s_State.initialised) {
        s_State.initialised = true;
        s_State.supported = AdTypeFlags::Everything;
        s_State.enabledAdsFlags = AdTypeFlags::Everything;
    }
    return s_State;
}

}  // namespace

// Overwrites both seeded sets: passing 3 leaves Small and Interstitial in each.
AdTypeFlags AdsInterop::InitAndGetAd(AdTypeFlags supportedAds) {
    State& s = Store();
    s.supported = supportedAds;
    s.enabledAdsFlags = supportedAds;
    return s.enabledAdsFlags;
}

AdTypeFlags AdsInterop::supportedAds() {
    return Store().supported;
}

AdTypeFlags AdsInterop::enabledAds() {
    return Store().enabledAdsFlags;
}

bool AdsInterop::muteSounds() {
    return Store().muteSoundsField;
}

void AdsInterop::SetMuteSounds(bool value) {
    State& s = Store();
    if (s.muteSoundsField == value) return;
    s.muteSoundsField = value;
    // The field is already written here, so a handler that calls muteSounds() reads the new value.
    if (auto ev = s.onMuteSoundsChanged) ev->Invoke(value);
}

bool AdsInterop::isFullscreenAdVisible() {
    return Store().fullscreenAdVisibleField;
}

void AdsInterop::SetIsFullscreenAdVisible(bool value) {
    State& s = Store();
    s.fullscreenAdVisibleField = value;
    // Invoked without comparing values: clearing a flag that is already false still sends false to
    // the handlers, as happens when an interstitial could not be started.
    if (auto ev = s.onFullscreenAdVisibilityChanged) ev->Invoke(value);
}

bool AdsInterop::isChildrenAudience() {
    return Store().children_audience;
}

void AdsInterop::SetIsChildrenAudience(bool value) {
    Store().children_audience = value;
}

void AdsInterop::AddOnMuteSoundsChanged(const Handler& handler) {
    State& s = Store();
    s.onMuteSoundsChanged = s.onMuteSoundsChanged + handler;
}

void AdsInterop::RemoveOnMuteSoundsChanged(const Handler& handler) {
    State& s = Store();
    s.onMuteSoundsChanged = s.onMuteSoundsChanged - handler;
}

void AdsInterop::AddOnFullscreenAdVisibilityChanged(const Handler& handler) {
    State& s = Store();
    s.onFullscreenAdVisibilityChanged = s.onFullscreenAdVisibilityChanged + handler;
}

void AdsInterop::RemoveOnFullscreenAdVisibilityChanged(const Handler& handler) {
    State& s = Store();
    s.onFullscreenAdVisibilityChanged = s.onFullscreenAdVisibilityChanged - handler;
}

}  // namespace Zell::ADS::Core
