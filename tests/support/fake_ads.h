#pragma once
// Scripts the advert SDK stand-in. Events go out where SDK callbacks go
// (the next frame start by default, or a worker thread with DeliverOn(Worker)).
#include <string>

#include "engine/services/ads.h"

namespace test {

class FakeAds {
public:
    using AdType = engine::ads::AdType;
    // Before the manager exists this sets the readiness it is built with.
    static void SetReady(AdType type, bool ready);
    static void FireLoaded(AdType type);
    static void FireLoadFailed(AdType type, int code, const std::string& message = "No fill");
    static void Shown(AdType type);
    static void Close(AdType type);
    static void CompleteReward();
    static void FailShow(AdType type, const std::string& error);
    static void Impression(AdType type, const std::string& network, const std::string& creativeId, double cpm);
    static void Click(AdType type);
    static void DeliverOn(engine::ads::Delivery delivery) { engine::ads::Record::SetDelivery(delivery); }
};

}  // namespace test
