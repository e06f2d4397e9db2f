/*
 * Supplies the kitchen's real-time wait and its wish-cloud calls. The wait is a coroutine started
 * on the host, and the two showing calls check the scene's cloud and both indices before touching
 * an icon.
 */
#include "game/quests/kitchen/kitchen_common.h"

#include <string>

#include "engine/base/log.h"
#include "engine/routine/routine.h"
#include "game/widgets/wish_cloud.h"

namespace Kitchen {

namespace {
// The callback is taken by value so that the coroutine keeps it across the wait; a reference could
// dangle by the time it is called.
engine::Routine Realtime(float seconds, std::function<void()> call) {
    co_yield engine::WaitForSecondsRealtime{seconds};
    call();
}

// With two items in group 0, elements 0 and 1 pass and element 2 is logged.
bool HasIcon(const WishCloud& cloud, int group, int element) {
    if (group >= 0 && group < static_cast<int>(cloud.groupsContainer.size()) && element >= 0 &&
        element < static_cast<int>(cloud.groupsContainer[group].items.size()))
        return true;
    engine::Log::Error("Kitchen: the wish cloud has no icon " + std::to_string(element) + " in group " +
                       std::to_string(group));
    return false;
}
}  // namespace

engine::RoutineHandle AfterRealtime(engine::Behaviour& host, float seconds, std::function<void()> call) {
    return host.StartCoroutine(Realtime(seconds, std::move(call)));
}

void CloudShow(int group, int element) {
    auto cloud = WishCloud::instance;
    if (!cloud || !HasIcon(*cloud, group, element)) return;
    if (!cloud->IsActive()) cloud->Show();
    cloud->ShowElement(group, element);
}

void CloudElement(int group, int element) {
    auto cloud = WishCloud::instance;
    if (cloud && HasIcon(*cloud, group, element)) cloud->ShowElement(group, element);
}

void CloudHide() {
    if (auto cloud = WishCloud::instance) cloud->Hide();
}

}  // namespace Kitchen
