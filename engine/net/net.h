#pragma once
// Network-wide settings and teardown for the runtime.
#include <string>

namespace engine::net {

// A PEM file of certificates trusted for HTTPS in addition to the system's
// (a test server's own CA). Empty: the system's alone. A new Runtime clears it.
void SetExtraCaFile(std::string pemFile);
const std::string& ExtraCaFile();

// Aborts every running request (without running handlers) and joins the
// network worker. The worker starts again with the next request.
void Shutdown();

}  // namespace engine::net
