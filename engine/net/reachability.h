#pragma once
// Network reachability as the device reports it.
namespace engine::net {

enum class NetworkReachability { None = 0, Carrier = 1, LocalArea = 2 };

// The set value when one is set (tests, runtime options); otherwise the
// desktop's own answer: LocalArea while a non-loopback interface is up.
NetworkReachability Reachability();
void SetReachability(NetworkReachability value);
void ClearReachability();

}  // namespace engine::net
