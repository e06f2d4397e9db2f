#pragma once
// Network-wide settings and teardown for the runtime.
#include <cstdint>
#include <string>

namespace engine::net {

// A PEM file of certificates trusted for HTTPS in addition to the system's
// (a test server's own CA). Empty: the system's alone. A new Runtime clears it.
void SetExtraCaFile(std::string pemFile);
const std::string& ExtraCaFile();

// Largest response body a request takes before failing (Request::SetMaxBytes overrides it for one).
// A new Runtime restores the default.
inline constexpr std::uint64_t kDefaultMaxResponseBytes = 512ull << 20;
void SetMaxResponseBytes(std::uint64_t bytes);
std::uint64_t MaxResponseBytes();

// Aborts every running request (without running handlers) and joins the
// network worker. The worker starts again with the next request.
void Shutdown();

}  // namespace engine::net
