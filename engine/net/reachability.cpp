/*
 * Answers from a process-wide override when one is set, and otherwise by scanning the machine's
 * network interfaces on each call.
 */
#include "engine/net/reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <atomic>

#include "engine/base/static_reset.h"

namespace engine::net {
namespace {

std::atomic<int> s_Override{-1};

ENGINE_STATIC_RESET([] { s_Override.store(-1); });

NetworkReachability DesktopReachability() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return NetworkReachability::None;
    bool up = false;
    for (ifaddrs* it = list; it && !up; it = it->ifa_next) {
        // getifaddrs may list an interface without an address.
        if (!it->ifa_addr) continue;
        int family = it->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        // The first IPv4 or IPv6 interface that is up, running and not loopback ends the scan.
        up = (it->ifa_flags & IFF_UP) && (it->ifa_flags & IFF_RUNNING) && !(it->ifa_flags & IFF_LOOPBACK);
    }
    ::freeifaddrs(list);
    return up ? NetworkReachability::LocalArea : NetworkReachability::None;
}

}  // namespace

NetworkReachability Reachability() {
    // Loaded once, so a concurrent clear cannot slip -1 into the cast.
    int value = s_Override.load();
    return value >= 0 ? static_cast<NetworkReachability>(value) : DesktopReachability();
}

void SetReachability(NetworkReachability value) {
    s_Override.store(static_cast<int>(value));
}

void ClearReachability() {
    s_Override.store(-1);
}

}  // namespace engine::net
