/*
 * Keeps typed settings in a main-thread table and writes them to SQLite when Save is called. Reads
 * see only the table; a write changes the table and records the key as pending, and Save passes
 * the pending set to the subclass's Commit. The set is dropped only when Commit succeeds, so a
 * failed save is repeated by the next one. The SQLite store loads all rows at opening; if the
 * database cannot be used, it goes on in memory. One static slot holds the store in use, and
 * opening or installing another replaces it.
 */
#include "engine/store/key_value_store.h"

#include <sqlite3.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <limits>
#include <system_error>
#include <thread>

#include "engine/platform/app.h"
#include "engine/base/exceptions.h"
#include "engine/base/log.h"
#include "engine/base/main_thread.h"
#include "engine/base/static_reset.h"

namespace engine {

// Only the member that belongs to the type is compared. Floats are compared by bits, so a NaN
// equals the same NaN and -0 differs from 0; Write depends on this to tell a real change.
bool StoreValue::operator==(const StoreValue& other) const {
    if (type != other.type) return false;
    switch (type) {
        case StoreType::Int:
            return i == other.i;
        case StoreType::Float:
            return std::bit_cast<uint32_t>(f) == std::bit_cast<uint32_t>(other.f);
        case StoreType::String:
            return s == other.s;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// KeyValueStore

KeyValueStore::~KeyValueStore() = default;

// The table has no lock, so calls from other threads are refused with an exception.
void KeyValueStore::CheckThread(const char* call) {
    if (!MainThread::IsCurrent())
        throw InvalidOperationException(std::string(call) + " can only be called from the main thread");
}

std::optional<StoreValue> KeyValueStore::Find(const std::string& key) const {
    CheckThread("Find");
    auto it = m_Table.find(key);
    if (it == m_Table.end()) return std::nullopt;
    return it->second;
}

int KeyValueStore::GetInt(const std::string& key, int def) const {
    CheckThread("GetInt");
    auto it = m_Table.find(key);
    // A value of another type counts as missing: nothing is converted, and an int read as a float
    // gives the default.
    return it != m_Table.end() && it->second.type == StoreType::Int ? it->second.i : def;
}

float KeyValueStore::GetFloat(const std::string& key, float def) const {
    CheckThread("GetFloat");
    auto it = m_Table.find(key);
    return it != m_Table.end() && it->second.type == StoreType::Float ? it->second.f : def;
}

std::string KeyValueStore::GetString(const std::string& key, std::string def) const {
    CheckThread("GetString");
    auto it = m_Table.find(key);
    return it != m_Table.end() && it->second.type == StoreType::String ? it->second.s : def;
}

bool KeyValueStore::HasKey(const std::string& key) const {
    CheckThread("HasKey");
    return m_Table.count(key) != 0;
}

std::vector<std::string> KeyValueStore::Keys() const {
    CheckThread("Keys");
    std::vector<std::string> keys;
    keys.reserve(m_Table.size());
    for (const auto& [key, value] : m_Table) keys.push_back(key);
    return keys;
}

bool KeyValueStore::HasUnsavedChanges() const {
    return m_ClearAll || !m_Pending.empty();
}

void KeyValueStore::SetInt(const std::string& key, int value) {
    CheckThread("SetInt");
    Write(key, StoreValue::Int(value));
}

void KeyValueStore::SetFloat(const std::string& key, float value) {
    CheckThread("SetFloat");
    Write(key, StoreValue::Float(value));
}

void KeyValueStore::SetString(const std::string& key, const std::string& value) {
    CheckThread("SetString");
    Write(key, StoreValue::String(value));
}

void KeyValueStore::Write(const std::string& key, StoreValue value) {
    auto it = m_Table.find(key);
    // Rewriting the same value adds nothing to the pending set, so it causes no disk work at Save.
    // OnWrite is told either way.
    if (it == m_Table.end() || !(it->second == value)) {
        // Replaces an earlier pending entry for the key, including a deletion.
        m_Pending[key] = value;
        m_Table.insert_or_assign(key, value);
    }
    OnWrite(key, value, false);
}

void KeyValueStore::DeleteKey(const std::string& key) {
    CheckThread("DeleteKey");
    // An empty optional marks a deletion. A key that was never saved gets one too, which does no
    // harm, as deleting a missing row succeeds.
    if (m_Table.erase(key) != 0) m_Pending[key] = std::nullopt;
    OnWrite(key, std::nullopt, false);
}

void KeyValueStore::DeleteAll() {
    CheckThread("DeleteAll");
    // Pending entries count as well: after DeleteKey on the last key the table is empty, but its
    // row is still on disk, and the pending deletion is about to be dropped.
    if (!m_Table.empty() || !m_Pending.empty()) m_ClearAll = true;
    m_Table.clear();
    m_Pending.clear();
    OnWrite({}, std::nullopt, true);
}

// Does nothing on disk without changes, but OnSave is called regardless and learns both whether
// there was something to save and whether it was committed.
void KeyValueStore::Save() {
    CheckThread("Save");
    const bool hadChanges = HasUnsavedChanges();
    bool committed = false;
    if (hadChanges) {
        Changes changes;
        changes.clearAll = m_ClearAll;
        changes.entries.reserve(m_Pending.size());
        for (const auto& entry : m_Pending) changes.entries.push_back(entry);
        committed = Commit(changes);
        // On failure the pending set and the clear flag stay, so the next Save tries the same
        // changes again.
        if (committed) {
            m_Pending.clear();
            m_ClearAll = false;
        }
    }
    OnSave(hadChanges, committed);
}

// Empty hooks for subclasses. The flag is true for DeleteAll, which passes an empty key.
void KeyValueStore::OnWrite(const std::string&, const std::optional<StoreValue>&, bool) {}
void KeyValueStore::OnSave(bool, bool) {}

// Takes the table as the saved state: nothing is pending afterwards and no hook runs.
void KeyValueStore::ResetTable(std::map<std::string, StoreValue> table) {
    m_Table = std::move(table);
    m_Pending.clear();
    m_ClearAll = false;
}

// Reports success so that Save empties the pending set, which would otherwise grow for the whole
// session.
bool MemoryStore::Commit(const Changes&) {
    return true;
}

// ---------------------------------------------------------------------------------------------
// SqliteStore

namespace {

// An existing kv table is left as it is, even with other columns; that only shows when Load
// selects from it.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, type INTEGER, i INTEGER, f REAL, s TEXT)";

// The message belongs to the latest call on the connection, so it must be fetched before any
// other. SQLite leaves the handle null when it could not allocate one.
std::string DbError(sqlite3* db, const std::string& what) {
    return what + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
}

// Runs a statement without parameters; the first column of the first row goes to `firstValue`.
int Exec(sqlite3* db, const char* sql, std::string* firstValue = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    bool first = true;
    // Steps to the end even when only the first row is wanted, so the statement has run
    // completely. Without a row, firstValue is not touched.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (first && firstValue) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            *firstValue = text ? text : "";
        }
        first = false;
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    // The byte count keeps text with embedded zero characters whole. NULL becomes an empty string.
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

}  // namespace

// Owns the connection and the two prepared statements. A null db means there is no store on disk,
// which is what IsPersistent and Commit test.
struct SqliteStore::Db {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;

    ~Db() { Close(); }
    // May be called repeatedly: SQLite accepts null statements and the pointers are cleared. It is
    // needed after a failed open too, because SQLite usually hands out a handle even then.
    void Close() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(erase);
        upsert = erase = nullptr;
        if (db) sqlite3_close_v2(db);
        db = nullptr;
    }

    // Opens and reads the whole table. Returns the SQLite result code; `error` says what failed and
    // `damaged` whether the file itself is bad (rather than out of reach).
    int Open(const std::filesystem::path& path, int busyTimeoutMs, std::map<std::string, StoreValue>& table,
             std::string& error, bool& damaged) {
        // A failure can leave the connection open and the table half filled; the caller must close
        // and clear before trying again.
        damaged = false;
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return Fail(rc, "open", error, damaged);
        // Result codes now carry detail in the higher bits, so comparisons mask with 0xff:
        // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY.
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, busyTimeoutMs);
        std::string mode;
        if ((rc = Exec(db, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK)
            return Fail(rc, "journal mode", error, damaged);
        if (mode != "wal")
            Log::Warning("Key-value store " + path.string() + ": journal mode is " + mode + ", not wal");
        // In WAL mode this syncs the log at each commit, so a finished save survives a power cut.
        if ((rc = Exec(db, "PRAGMA synchronous=FULL")) != SQLITE_OK)
            return Fail(rc, "synchronous", error, damaged);
        std::string check;
        if ((rc = Exec(db, "PRAGMA quick_check", &check)) != SQLITE_OK)
            return Fail(rc, "integrity check", error, damaged);
        // The check itself succeeds on a bad file and reports the problem as a row, so damage has
        // to be read from the text.
        if (check != "ok") {
            error = "integrity check: " + check;
            damaged = true;
            return SQLITE_CORRUPT;
        }
        if ((rc = Exec(db, kSchema)) != SQLITE_OK) return Fail(rc, "schema", error, damaged);
        // Comes before the statements are prepared, so a table with other columns is met here,
        // where it is classed as damage.
        if ((rc = Load(path, table)) != SQLITE_OK) {
            Fail(rc, "read", error, damaged);
            // A table "kv" of another shape: the file is not ours to keep.
            if ((rc & 0xff) == SQLITE_ERROR) damaged = true;
            return rc;
        }
        rc =
            sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv(key, type, i, f, s) VALUES(?1, ?2, ?3, ?4, ?5)",
                               -1, &upsert, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v2(db, "DELETE FROM kv WHERE key = ?1", -1, &erase, nullptr);
        if (rc != SQLITE_OK) return Fail(rc, "prepare", error, damaged);
        return SQLITE_OK;
    }

    int Fail(int rc, const char* what, std::string& error, bool& damaged) {
        error = DbError(db, what);
        const int primary = rc & 0xff;
        // Only these two codes speak of the content; a lock, a full disk or a missing permission
        // leaves damaged false and the file in place.
        damaged = primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
        return rc;
    }

    // Reads the table of a file that cannot be opened for writing; the connection is closed after.
    bool LoadReadOnly(const std::filesystem::path& path, int busyTimeoutMs,
                      std::map<std::string, StoreValue>& table) {
        const std::string uri = "file:" + UriPath(path.string());
        // Plain read-only first (sees the WAL); immutable when not even the lock files can be made.
        for (const std::string& name : {uri + "?mode=ro", uri + "?immutable=1"}) {
            Close();
            table.clear();
            // The URI flag makes SQLite read the parameters after the question mark; without it
            // they would be part of the file name.
            if (sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK)
                continue;
            sqlite3_busy_timeout(db, busyTimeoutMs);
            std::string check;
            if (Exec(db, "PRAGMA quick_check", &check) == SQLITE_OK && check == "ok" && Load(path, table) == SQLITE_OK)
                break;
            table.clear();
        }
        Close();
        // An empty store also gives false, which changes only the wording of the caller's log
        // line.
        return !table.empty();
    }

    static std::string UriPath(const std::string& path) {
        std::string out;
        for (const char c : path) {
            // In a URI a question mark or hash ends the path and a percent sign starts an escape.
            // So "a#1" becomes "a%231", since # is 0x23.
            if (c == '%' || c == '?' || c == '#') {
                static const char* hex = "0123456789ABCDEF";
                out += '%';
                out += hex[static_cast<unsigned char>(c) >> 4];
                out += hex[c & 0xf];
            } else {
                out += c;
            }
        }
        return out;
    }

    // Adds to the table without clearing it first. A row that cannot be used is skipped with a
    // warning and stays in the database.
    int Load(const std::filesystem::path& path, std::map<std::string, StoreValue>& table) {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, "SELECT key, type, i, f, s FROM kv", -1, &stmt, nullptr);
        if (rc != SQLITE_OK) return rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            std::string key = ColumnText(stmt, 0);
            StoreValue value;
            const int64_t type = sqlite3_column_int64(stmt, 1);
            // The enumerator numbers are part of the stored format; renumbering StoreType would
            // misread existing rows.
            if (type == static_cast<int>(StoreType::Int)) {
                const int64_t i = sqlite3_column_int64(stmt, 2);
                // SQLite integers have 64 bits, so the range is tested before the cast could
                // change the value.
                if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) {
                    Log::Warning("Key-value store " + path.string() + ": integer of key \"" + key +
                                 "\" out of range; skipped");
                    continue;
                }
                value = StoreValue::Int(static_cast<int>(i));
            } else if (type == static_cast<int>(StoreType::Float)) {
                // Column i keeps the bit pattern: REAL alone loses -0 and NaN.
                if (sqlite3_column_type(stmt, 2) == SQLITE_INTEGER)
                    value = StoreValue::Float(
                        std::bit_cast<float>(static_cast<uint32_t>(sqlite3_column_int64(stmt, 2))));
                else
                    value = StoreValue::Float(static_cast<float>(sqlite3_column_double(stmt, 3)));
            } else if (type == static_cast<int>(StoreType::String)) {
                value = StoreValue::String(ColumnText(stmt, 4));
            } else {
                Log::Warning("Key-value store " + path.string() + ": key \"" + key + "\" has unknown type " +
                             std::to_string(type) + "; skipped");
                continue;
            }
            table.insert_or_assign(std::move(key), std::move(value));
        }
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
};

namespace {

// Moves a damaged store (and its WAL files, which belong to it) out of the way.
std::string MoveAside(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path target;
    // Takes the first free number: if .corrupt-1 exists, the store becomes .corrupt-2. A leftover
    // -wal file also blocks a number, as it would be taken for part of the moved store.
    for (int n = 1;; ++n) {
        target = path;
        target += ".corrupt-" + std::to_string(n);
        if (!std::filesystem::exists(target, ec) && !std::filesystem::exists(target.string() + "-wal", ec))
            break;
    }
    std::filesystem::rename(path, target, ec);
    // The main file goes first; if that fails nothing has moved, and the empty result says so.
    if (ec) return {};
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::filesystem::path side = path.string() + suffix;
        std::error_code sideEc;
        if (std::filesystem::exists(side, sideEc))
            std::filesystem::rename(side, target.string() + suffix, sideEc);
        // A side file that cannot be moved is deleted, because it must not lie next to a new
        // database of the old name.
        if (sideEc) std::filesystem::remove(side, sideEc);
    }
    return target.string();
}


bool IsLockConflict(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

}  // namespace

SqliteStore::SqliteStore(std::filesystem::path path, int busyTimeoutMs)
    : m_Path(std::move(path)), m_Db(std::make_unique<Db>()) {
    // The error is ignored here: without the folder the open below fails and is reported there.
    std::error_code ec;
    if (m_Path.has_parent_path()) std::filesystem::create_directories(m_Path.parent_path(), ec);

    std::map<std::string, StoreValue> table;
    std::string error;
    bool damaged = false;
    int rc = m_Db->Open(m_Path, busyTimeoutMs, table, error, damaged);
    // SQLite answers some lock conflicts at once, without its busy wait (two copies creating one
    // file together): open again until the wait is used up.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyTimeoutMs);
    // A timeout of 0 means no second attempt. Each attempt starts from a closed connection and an
    // empty table, since the failed one may have left both in use.
    while (IsLockConflict(rc) && std::chrono::steady_clock::now() < giveUp) {
        m_Db->Close();
        table.clear();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        rc = m_Db->Open(m_Path, busyTimeoutMs, table, error, damaged);
    }
    // Only a bad file is moved aside: one merely out of reach (full disk, permission, lock) still
    // holds the player's progress and is tried again at the next start.
    if (rc != SQLITE_OK && damaged && std::filesystem::exists(m_Path, ec)) {
        // The connection has to be closed before its file is renamed, or it would go on using the
        // moved one.
        m_Db->Close();
        table.clear();
        const std::string aside = MoveAside(m_Path);
        if (aside.empty()) {
            Log::Error("Key-value store " + m_Path.string() + " is corrupt (" + error +
                       ") and could not be moved aside; changes will not be kept");
            // The connection is closed at this point, so the store works in memory and each Commit
            // reports failure.
            ResetTable({});
            return;
        }
        Log::Error("Key-value store " + m_Path.string() + " is corrupt (" + error + "); moved aside as " + aside +
                   ", starting empty");
        rc = m_Db->Open(m_Path, busyTimeoutMs, table, error, damaged);
    }
    // Also reached when the fresh file after a move could not be opened. The read-only attempt
    // closes its connection again, so saved values can be read but later saves fail.
    if (rc != SQLITE_OK) {
        m_Db->Close();
        table.clear();
        std::string loaded;
        if (std::filesystem::exists(m_Path, ec) && m_Db->LoadReadOnly(m_Path, busyTimeoutMs, table))
            loaded = "; its saved values are loaded";
        Log::Error("Key-value store " + m_Path.string() + " could not be opened (" + error + "); left in place" +
                   loaded + ", changes this session are kept in memory only");
    }
    ResetTable(std::move(table));
}

SqliteStore::~SqliteStore() = default;

bool SqliteStore::IsPersistent() const {
    return m_Db->db != nullptr;
}

bool SqliteStore::Commit(const Changes& changes) {
    sqlite3* db = m_Db->db;
    if (!db) {
        Log::Error("Key-value store " + m_Path.string() + " is not open; changes kept in memory only");
        return false;
    }
    std::string error;
    auto fail = [&](const char* what) {
        error = DbError(db, what);
        // Some errors make SQLite roll back by itself, and a second ROLLBACK would then fail;
        // autocommit is off only while the transaction is open. The message was taken above
        // because this call replaces it.
        if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
        Log::Error("Key-value store " + m_Path.string() + " save failed (" + error +
                   "); changes kept for the next save");
        return false;
    };
    // Takes the write lock at the start, so a conflict with another process appears before
    // anything has been changed.
    if (Exec(db, "BEGIN IMMEDIATE") != SQLITE_OK) return fail("begin");
    // Must precede the entries: they were written after DeleteAll and would otherwise be wiped
    // with the old rows.
    if (changes.clearAll && Exec(db, "DELETE FROM kv") != SQLITE_OK) return fail("delete all");
    for (const auto& [key, value] : changes.entries) {
        // Both statements take the key as parameter 1, so the binding below serves either.
        sqlite3_stmt* stmt = value ? m_Db->upsert : m_Db->erase;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        // SQLITE_STATIC means the bytes are not copied; they have to stay put until the step,
        // which holds because changes outlives the loop.
        sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (value) {
            sqlite3_bind_int(stmt, 2, static_cast<int>(value->type));
            switch (value->type) {
                case StoreType::Int:
                    sqlite3_bind_int(stmt, 3, value->i);
                    break;
                case StoreType::Float:
                    // The bits go to column i and are what Load prefers. Column f holds the
                    // readable number, but SQLite stores a NaN there as NULL.
                    sqlite3_bind_int64(stmt, 3, std::bit_cast<uint32_t>(value->f));
                    sqlite3_bind_double(stmt, 4, value->f);
                    break;
                case StoreType::String:
                    sqlite3_bind_text64(stmt, 5, value->s.data(), value->s.size(), SQLITE_STATIC,
                                        SQLITE_UTF8);
                    break;
            }
        }
        const int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        // Drops the pointers into this entry, and leaves columns that the next type does not use
        // as NULL.
        sqlite3_clear_bindings(stmt);
        if (rc != SQLITE_DONE) return fail(value ? "write" : "delete");
    }
    if (Exec(db, "COMMIT") != SQLITE_OK) return fail("commit");
    return true;
}

// ---------------------------------------------------------------------------------------------
// StoreHost

namespace {
// The one slot behind StoreHost and Store(). It has no lock.
std::shared_ptr<KeyValueStore>& CurrentStore() {
    static std::shared_ptr<KeyValueStore> current;
    return current;
}
ENGINE_STATIC_RESET([] { CurrentStore().reset(); });
}  // namespace

SqliteStore& StoreHost::OpenDefault() {
    return OpenFile(std::filesystem::path(App::PersistentDataPath()) / "prefs.sqlite");
}

SqliteStore& StoreHost::OpenFile(const std::filesystem::path& path) {
    // This drops only the host's reference; a caller still holding one from Current() keeps the
    // old store open. Pending changes are not saved here, so Save has to come first.
    CurrentStore().reset();  // a store on the same file must be closed before the new one opens
    auto store = std::make_shared<SqliteStore>(path);
    CurrentStore() = store;
    // The reference is good until the slot is replaced or closed; Current() gives shared ownership
    // instead.
    return *store;
}

KeyValueStore& StoreHost::OpenInMemory() {
    CurrentStore() = std::make_shared<MemoryStore>();
    return *CurrentStore();
}

// A null pointer is accepted and leaves the slot empty, as Close does.
void StoreHost::Install(std::shared_ptr<KeyValueStore> store) {
    CurrentStore() = std::move(store);
}

void StoreHost::Close() {
    // Does not save: changes still pending are lost when the last reference goes.
    CurrentStore().reset();
}

bool StoreHost::IsOpen() {
    return CurrentStore() != nullptr;
}

std::shared_ptr<KeyValueStore> StoreHost::Current() {
    return CurrentStore();
}

// Always has a store to return: with an empty slot it installs one in memory, whose values end
// with it. Opening a file later replaces that store and does not carry its values over.
KeyValueStore& Store() {
    auto& current = CurrentStore();
    if (!current) current = std::make_shared<MemoryStore>();
    return *current;
}

}  // namespace engine
