#include "game/progress/content_book.h"

#include "engine/store/key_value_store.h"

namespace ContentBook {

void ContentBook::UnlockContent(const std::string& Key) {
    engine::Store().SetInt(kKeyPrefix + Key, 1);
}

bool ContentBook::Locked(const std::string& Key) {
    return engine::Store().GetInt(kKeyPrefix + Key, 0) == 0;
}

}  // namespace ContentBook
