#pragma once
// The key-value store: typed values in an in-memory table, persisted by Save()
// as one transaction. Main-thread only; every call from another thread throws.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class StoreType { Int = 1, Float = 2, String = 3 };

struct StoreValue {
    StoreType type = StoreType::Int;
    int i = 0;
    float f = 0;
    std::string s;

    static StoreValue Int(int value) { return {StoreType::Int, value, 0, {}}; }
    static StoreValue Float(float value) { return {StoreType::Float, 0, value, {}}; }
    static StoreValue String(std::string value) { return {StoreType::String, 0, 0, std::move(value)}; }
    // Floats compare by bit pattern, so -0 and NaN payloads count as changes.
    bool operator==(const StoreValue& other) const;
};

class KeyValueStore {
public:
    KeyValueStore() = default;
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;
    virtual ~KeyValueStore();

    int GetInt(const std::string& key, int def = 0) const;
    float GetFloat(const std::string& key, float def = 0) const;
    std::string GetString(const std::string& key, std::string def = "") const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    // Commits every change since the last save; nothing changed, nothing done.
    // A failed commit is logged and its changes stay pending for the next Save.
    void Save();

    bool HasUnsavedChanges() const;
    std::optional<StoreValue> Find(const std::string& key) const;
    std::vector<std::string> Keys() const;  // sorted by bytes

    // Changes since the last save, one entry per key (no value: deleted).
    struct Changes {
        bool clearAll = false;  // DeleteAll ran: the saved table is emptied first
        std::vector<std::pair<std::string, std::optional<StoreValue>>> entries;
    };

protected:
    // Persists `changes` atomically; false (after logging) when nothing was written.
    virtual bool Commit(const Changes& changes) = 0;
    // Every Set/Delete (value empty for a delete; key empty with clearAll for DeleteAll).
    virtual void OnWrite(const std::string& key, const std::optional<StoreValue>& value, bool clearAll);
    // Every Save call, whether it had changes and whether they were committed.
    virtual void OnSave(bool hadChanges, bool committed);
    // Replaces the whole table and forgets pending changes (load, crash simulation).
    void ResetTable(std::map<std::string, StoreValue> table);

private:
    void Write(const std::string& key, StoreValue value);
    static void CheckThread(const char* call);

    std::map<std::string, StoreValue> m_Table;
    std::map<std::string, std::optional<StoreValue>> m_Pending;
    bool m_ClearAll = false;
};

// Changes are kept only in memory (the test runtime's default).
class MemoryStore : public KeyValueStore {
protected:
    bool Commit(const Changes& changes) override;
};

// SQLite file store: one table kv(key TEXT PRIMARY KEY, type INTEGER, i INTEGER, f REAL, s TEXT),
// WAL journal, synchronous=FULL, each Save one BEGIN IMMEDIATE ... COMMIT.
class SqliteStore final : public KeyValueStore {
public:
    static constexpr int kDefaultBusyTimeoutMs = 5000;
    // A damaged file (corrupt, not a database, failed quick check, foreign schema) is logged,
    // moved aside as "<file>.corrupt-<n>" and replaced by an empty store. Any other failure
    // (permission, full disk, read-only folder, I/O, lock) leaves the file in place: the values
    // it still yields are loaded, the session runs in memory and each Save logs its failure.
    // A writer holding the file is waited for up to `busyTimeoutMs`.
    explicit SqliteStore(std::filesystem::path path, int busyTimeoutMs = kDefaultBusyTimeoutMs);
    ~SqliteStore() override;

    const std::filesystem::path& Path() const { return m_Path; }
    // False when the file could not be opened and the store is memory-only.
    bool IsPersistent() const;

protected:
    bool Commit(const Changes& changes) override;

private:
    struct Db;
    std::filesystem::path m_Path;
    std::unique_ptr<Db> m_Db;
};

// The store Store() returns; tests may install their own (test::FakeStore).
// The runtime, after the static resets and App::Configure: OpenFile(storePath),
// OpenDefault() or OpenInMemory(); at quit, after App::RaiseQuitting(): Store().Save();
// at teardown: Close(). The static reset closes it too (without saving).
class StoreHost {
public:
    // <App::PersistentDataPath()>/prefs.sqlite
    static SqliteStore& OpenDefault();
    static SqliteStore& OpenFile(const std::filesystem::path& path);
    static KeyValueStore& OpenInMemory();
    static void Install(std::shared_ptr<KeyValueStore> store);
    // Closes without saving; unsaved changes are dropped.
    static void Close();
    static bool IsOpen();
    static std::shared_ptr<KeyValueStore> Current();
};

// The current store; an in-memory one is opened when none is.
KeyValueStore& Store();

}  // namespace engine
