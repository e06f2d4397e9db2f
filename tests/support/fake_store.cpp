/*
 * Keeps the committed values in m_Saved and a history of writes in m_Writes. m_FirstUnsaved splits
 * that history: writes from there on are pending until a save or a crash settles them and moves it
 * to the end.
 */
#include "tests/support/fake_store.h"

#include <memory>

#include "engine/base/log.h"

namespace test {

FakeStore& FakeStore::Install() {
    auto store = std::make_shared<FakeStore>();
    engine::StoreHost::Install(store);
    return *store;
}

void FakeStore::Crash() {
    ResetTable(m_Saved);
    // With five writes and three saved, this marks 3 and 4, and no later save can mark them.
    for (size_t i = m_FirstUnsaved; i < m_Writes.size(); ++i) m_Writes[i].dropped = true;
    m_FirstUnsaved = m_Writes.size();
}

bool FakeStore::Commit(const Changes& changes) {
    if (m_FailNext) {
        m_FailNext = false;
        engine::Log::Error("FakeStore: save failed");
        return false;
    }
    // Clearing comes first so that entries set after a DeleteAll survive.
    if (changes.clearAll) m_Saved.clear();
    for (const auto& [key, value] : changes.entries) {
        if (value)
            m_Saved.insert_or_assign(key, *value);
        else
            m_Saved.erase(key);
    }
    ++m_Commits;
    return true;
}

void FakeStore::OnWrite(const std::string& key, const std::optional<engine::StoreValue>& value,
                        bool clearAll) {
    m_Writes.push_back({key, value, clearAll, false});
}

void FakeStore::OnSave(bool, bool committed) {
    ++m_Saves;
    // After a failed save the writes stay pending, so the next successful one marks them.
    if (!committed && HasUnsavedChanges()) return;
    for (size_t i = m_FirstUnsaved; i < m_Writes.size(); ++i) m_Writes[i].saved = true;
    m_FirstUnsaved = m_Writes.size();
}

}  // namespace test
