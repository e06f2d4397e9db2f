/*
 * Plays the advert SDK's part by turning test calls into events of the current manager. Events
 * pass through Raise, which leaves their timing and thread to Record::Deliver, while readiness
 * changes take effect at once through SetReady.
 */
#include "tests/support/fake_ads.h"

namespace test {

using namespace engine::ads;

namespace {
// Without a manager the event is dropped. Delivery may come after the caller has returned, so the
// callbacks passed in hold their data by value.
void Raise(AdType type, std::function<void(FormatEvents&)> raise) {
    auto manager = Record::CurrentManager();
    if (!manager) return;
    Record::Deliver([manager, type, raise = std::move(raise)] { raise(manager->Events(type)); });
}
}  // namespace

void FakeAds::SetReady(AdType type, bool ready) {
    if (auto manager = Record::CurrentManager()) {
        manager->SetReadyState(type, ready);
        // Banner views carry their own readiness; for other types this loop changes nothing.
        for (auto& b : manager->BannerViews())
            if (type == AdType::Banner) b->SetReadyState(ready);
    } else {
        Record::SetReadyAtBuild(type, ready);
    }
}

void FakeAds::FireLoaded(AdType type) {
    // Readiness changes before the event goes out, so a Loaded handler that checks it does not see
    // the old state.
    SetReady(type, true);
    Raise(type, [](FormatEvents& e) { e.Loaded.Invoke(); });
}

void FakeAds::FireLoadFailed(AdType type, int code, const std::string& message) {
    SetReady(type, false);
    AdError error{code, message};
    Raise(type, [error](FormatEvents& e) { e.LoadFailed.Invoke(error); });
}

void FakeAds::Shown(AdType type) {
    Raise(type, [](FormatEvents& e) { e.Shown.Invoke(); });
}

void FakeAds::Close(AdType type) {
    Raise(type, [](FormatEvents& e) { e.Closed.Invoke(); });
}

void FakeAds::CompleteReward() {
    Raise(AdType::Rewarded, [](FormatEvents& e) { e.Completed.Invoke(); });
}

void FakeAds::FailShow(AdType type, const std::string& error) {
    Raise(type, [error](FormatEvents& e) { e.FailedToShow.Invoke(error); });
}

void FakeAds::Impression(AdType type, const std::string& network, const std::string& creativeId, double cpm) {
    // The full name is needed because plain Impression means the method here.
    engine::ads::Impression impression{network, creativeId, cpm, "", "", ""};
    Raise(type, [impression](FormatEvents& e) { e.ImpressionEvent.Invoke(impression); });
}

void FakeAds::Click(AdType type) {
    Raise(type, [](FormatEvents& e) { e.Clicked.Invoke(); });
}

}  // namespace test
