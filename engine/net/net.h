#pragma once
// Network teardown for the runtime.
namespace engine::net {

// Aborts every running request (without running handlers) and joins the
// network worker. The worker starts again with the next request.
void Shutdown();

}  // namespace engine::net
