/*
 * Holds the table of named values, which is dropped with its last key and made again, empty, by a
 * static reset or the next SetVar.
 */
#include "framework/core/buffer_manager.h"

#include "engine/base/static_reset.h"

namespace Zell {

std::unique_ptr<BufferManager::Table> BufferManager::buffer = std::make_unique<BufferManager::Table>();

namespace {
ENGINE_STATIC_RESET([] { BufferManager::RemoveAllForReset(); });
}  // namespace

void BufferManager::RemoveVar(const std::string& key) {
    if (!buffer) return;
    buffer->erase(key);
    if (buffer->empty()) buffer.reset();
}

void BufferManager::RemoveAllForReset() {
    buffer = std::make_unique<Table>();
}

}  // namespace Zell
