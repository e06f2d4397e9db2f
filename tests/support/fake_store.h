#pragma once
// In-memory stand-in for the key-value store that records every write and
// save, and can lose the unsaved writes as a killed process would.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/key_value_store.h"

namespace test {

class FakeStore : public engine::KeyValueStore {
public:
    struct Write {
        std::string key;                          // empty for DeleteAll
        std::optional<engine::StoreValue> value;  // empty: deleted
        bool deleteAll = false;
        bool saved = false;    // a later Save committed it
        bool dropped = false;  // lost by Crash()
    };

    // Save() calls, with or without changes.
    int Saves() const { return m_Saves; }
    // Saves that committed changes.
    int Commits() const { return m_Commits; }
    const std::vector<Write>& Writes() const { return m_Writes; }
    // What a restart would read back.
    const std::map<std::string, engine::StoreValue>& Saved() const { return m_Saved; }

    // Drops every write since the last save.
    void Crash();
    // The next Save fails (logged as an error) and keeps its changes pending.
    void FailNextSave() { m_FailNext = true; }

    // Makes a fake the current store and returns it.
    static FakeStore& Install();

protected:
    bool Commit(const Changes& changes) override;
    void OnWrite(const std::string& key, const std::optional<engine::StoreValue>& value,
                 bool clearAll) override;
    void OnSave(bool hadChanges, bool committed) override;

private:
    std::map<std::string, engine::StoreValue> m_Saved;
    std::vector<Write> m_Writes;
    int m_Saves = 0;
    int m_Commits = 0;
    size_t m_FirstUnsaved = 0;
    bool m_FailNext = false;
};

}  // namespace test
