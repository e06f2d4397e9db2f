#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <limits>
#include <random>
#include <thread>

#include "engine/platform/app.h"
#include "engine/base/exceptions.h"
#include "engine/base/log.h"
#include "engine/base/main_thread.h"
#include "engine/store/key_value_store.h"
#include "tests/support/fake_store.h"

namespace {

namespace fs = std::filesystem;
using engine::SqliteStore;
using engine::StoreValue;

// Gives a test its own directory and deletes it at scope end. Declare it before the stores that
// use it: locals are destroyed in reverse order, so the database is closed before its folder goes.
class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        // The process id separates test processes running side by side; the random number
        // separates folders within one process.
        m_Path = fs::temp_directory_path() /
                 ("store-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
        fs::create_directories(m_Path);
    }
    ~TempFolder() {
        // The error_code overload reports a failed removal without throwing a filesystem error,
        // which would end the process if it left a destructor.
        std::error_code ec;
        fs::remove_all(m_Path, ec);
    }
    const fs::path& Path() const { return m_Path; }

private:
    fs::path m_Path;
};

// Collects the messages of error entries logged while it lives; other log types are ignored. The
// sink captures this, so the destructor has to remove it before the lines vector is gone.
class ErrorLog {
public:
    ErrorLog() {
        m_Sink = engine::Log::AddSink([this](const engine::LogEntry& e) {
            if (e.type == engine::LogType::Error) m_Lines.push_back(e.message);
        });
    }
    ~ErrorLog() { engine::Log::RemoveSink(m_Sink); }
    const std::vector<std::string>& Lines() const { return m_Lines; }

private:
    engine::SinkId m_Sink;
    std::vector<std::string> m_Lines;
};

// Commit records in a WAL file: a frame whose "database size after commit" field is non-zero.
int WalCommits(const fs::path& db) {
    // A WAL file that does not exist reads as zero bytes, so the size check below turns it into a
    // count of 0.
    std::ifstream in(db.string() + "-wal", std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.size() < 32) return 0;
    // WAL header and frame fields are big-endian. The casts come before the shifts because a byte
    // of 0x80 or more shifted left by 24 would not fit a signed int.
    auto be32 = [&](size_t at) {
        return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
               bytes[at + 3];
    };
    const uint32_t pageSize = be32(8);
    const uint32_t salt1 = be32(16), salt2 = be32(20);
    int commits = 0;
    // Frames follow the 32-byte file header, each a 24-byte frame header plus one page. With
    // 4096-byte pages they start at 32, 4152, 8272 and so on. The bound leaves out a last frame
    // that is only partly there.
    for (size_t at = 32; at + 24 + pageSize <= bytes.size(); at += 24 + pageSize) {
        if (be32(at + 8) != salt1 || be32(at + 12) != salt2) break;  // stale frames of an earlier WAL round
        if (be32(at + 4) != 0) ++commits;
    }
    return commits;
}

// ---------------------------------------------------------------------------------------------

struct TypeCase {
    const char* name;
    StoreValue stored;
    // Expected results of the three typed getters. The test passes -7, -7.5f and "def" as
    // defaults, so a field holding one of those means the getter did not accept the stored type.
    int asInt;
    float asFloat;
    std::string asString;
};

class StoreTypeTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(StoreTypeTest, TypedReadOfAnotherTypeGivesTheDefault) {
    const auto& c = GetParam();
    auto& store = test::FakeStore::Install();
    // Writes through the setter that matches the case, because the setter decides which type the
    // key gets.
    switch (c.stored.type) {
        case engine::StoreType::Int:
            store.SetInt("k", c.stored.i);
            break;
        case engine::StoreType::Float:
            store.SetFloat("k", c.stored.f);
            break;
        case engine::StoreType::String:
            store.SetString("k", c.stored.s);
            break;
    }
    EXPECT_TRUE(store.HasKey("k"));
    // All three getters read the same key. For the stored string "5", GetInt must return -7 and
    // not a parsed 5, and for the stored int 5, GetFloat must return -7.5f and not 5.0f.
    EXPECT_EQ(store.GetInt("k", -7), c.asInt);
    EXPECT_EQ(store.GetFloat("k", -7.5f), c.asFloat);
    EXPECT_EQ(store.GetString("k", "def"), c.asString);
    EXPECT_EQ(store.GetInt("missing", -7), -7);
    EXPECT_FALSE(store.HasKey("missing"));
    engine::StoreHost::Close();
}

// The ZeroInt and EmptyString rows show that a stored 0 or "" is returned as a value and is not
// taken for a missing key.
INSTANTIATE_TEST_SUITE_P(Types, StoreTypeTest,
                         ::testing::Values(TypeCase{"Int", StoreValue::Int(5), 5, -7.5f, "def"},
                                           TypeCase{"ZeroInt", StoreValue::Int(0), 0, -7.5f, "def"},
                                           TypeCase{"Float", StoreValue::Float(1.5f), -7, 1.5f, "def"},
                                           TypeCase{"String", StoreValue::String("5"), -7, -7.5f, "5"},
                                           TypeCase{"EmptyString", StoreValue::String(""), -7, -7.5f, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyValueStore, SettingAnotherTypeReplacesTheTypeAndSurvivesReopen) {
    TempFolder tmp;
    const auto file = tmp.Path() / "prefs.sqlite";
    {
        SqliteStore store(file);
        store.SetInt("k", 3);
        store.SetString("k", "three");
        // The string has replaced the int under the same key, so the typed read falls back to its
        // default even before a save.
        EXPECT_EQ(store.GetInt("k", -1), -1);
        store.Save();
        // The string is already committed here, so the second save has to replace a stored row of
        // another type. After reopening, the key must be a float only and listed once.
        store.SetFloat("k", 3.0f);
        store.Save();
    }
    SqliteStore store(file);
    EXPECT_EQ(store.GetString("k", "none"), "none");
    EXPECT_EQ(store.GetFloat("k"), 3.0f);
    EXPECT_EQ(store.Keys(), std::vector<std::string>{"k"});
}

TEST(KeyValueStore, OnlySavedChangesReachTheFile) {
    TempFolder tmp;
    const auto file = tmp.Path() / "prefs.sqlite";
    {
        SqliteStore store(file);
        ASSERT_TRUE(store.IsPersistent());
        store.SetInt("a", 1);
        store.SetInt("gone", 1);
        store.SetInt("everything", 1);
        store.Save();
        // "gone" is already in the file, so the deletion itself has to be saved; dropping the key
        // from memory alone would bring it back on reopening.
        store.DeleteKey("gone");
        store.SetInt("a", 2);
        store.Save();
        // Neither of these two changes is followed by a save, so the next store must still see "a"
        // as 2 and must not see "unsaved".
        store.SetInt("unsaved", 1);
        store.DeleteKey("a");
        EXPECT_FALSE(store.HasKey("a"));  // visible at once, before any save
    }
    {
        SqliteStore store(file);
        EXPECT_EQ(store.Keys(), (std::vector<std::string>{"a", "everything"}));
        EXPECT_EQ(store.GetInt("a"), 2);
        store.DeleteAll();
        store.SetString("after", "x");  // a write after DeleteAll in the same save survives it
        store.Save();
    }
    SqliteStore store(file);
    EXPECT_EQ(store.Keys(), std::vector<std::string>{"after"});
}

TEST(KeyValueStore, SaveWithoutChangesDoesNoIo) {
    TempFolder tmp;
    const auto file = tmp.Path() / "prefs.sqlite";
    SqliteStore store(file);
    store.SetInt("a", 1);
    store.Save();
    // Measured while the store is open, because SQLite normally checkpoints and removes the WAL
    // when the last connection closes. The file size is compared as well, since frames written
    // without a commit would not change the commit count.
    const auto commits = WalCommits(file);
    const auto size = fs::file_size(file.string() + "-wal");
    store.Save();
    store.SetInt("a", 1);  // the same value again changes nothing
    store.Save();
    EXPECT_EQ(WalCommits(file), commits);
    EXPECT_EQ(fs::file_size(file.string() + "-wal"), size);
    EXPECT_FALSE(store.HasUnsavedChanges());
}

TEST(KeyValueStore, ThousandChangedKeysCommitInOneTransaction) {
    TempFolder tmp;
    const auto file = tmp.Path() / "prefs.sqlite";
    {
        SqliteStore store(file);
        // Taken after the store is opened, so commits made by the opening itself are not counted.
        // The 1000 writes may then add exactly one.
        const int before = WalCommits(file);
        for (int i = 0; i < 1000; ++i) store.SetInt("key" + std::to_string(i), i);
        store.Save();
        EXPECT_EQ(WalCommits(file), before + 1);
    }
    SqliteStore store(file);
    EXPECT_EQ(store.Keys().size(), 1000u);
    EXPECT_EQ(store.GetInt("key999"), 999);
}

TEST(KeyValueStore, ValuesRoundTripExactly) {
    TempFolder tmp;
    const auto file = tmp.Path() / "prefs.sqlite";
    // 300 KiB is far more than one database page, so the value spans many of them. The fixed seed
    // gives the same text on every run.
    std::string longText(300 * 1024, '\0');
    std::mt19937 rng(7);
    for (auto& c : longText) c = static_cast<char>('A' + rng() % 26);
    // The explicit length keeps all three bytes; built from the pointer alone, the string would
    // end at the NUL and hold just "a".
    const std::string withNul("a\0b", 3);
    // Values that a detour through decimal text or a plain comparison could blur. 16777217 is 2^24
    // + 1, which a float cannot hold, so the literal itself already rounds to 16777216.
    const std::vector<float> floats{0.1f,
                                    -0.0f,
                                    std::numeric_limits<float>::denorm_min(),
                                    std::numeric_limits<float>::max(),
                                    -std::numeric_limits<float>::infinity(),
                                    std::bit_cast<float>(0x7fc01234u),  // NaN with a payload
                                    16777217.0f};
    // The keys cover non-ASCII text, quotes with SQL in them and the empty string. They must be
    // treated as plain data, and the values include both ends of the int range.
    const std::vector<std::pair<std::string, int>> ints{
        {"ключ", 1},
        {"Уровень 3 пройден", std::numeric_limits<int>::min()},
        {"it's'; DROP TABLE kv; --", std::numeric_limits<int>::max()},
        {"", 42}};
    {
        SqliteStore store(file);
        for (size_t i = 0; i < floats.size(); ++i) store.SetFloat("f" + std::to_string(i), floats[i]);
        for (const auto& [key, value] : ints) store.SetInt(key, value);
        store.SetString("long", longText);
        store.SetString("nul", withNul);
        store.SetString("текст", "Привет, мир ►");
        store.Save();
    }
    SqliteStore store(file);
    // Compares bit patterns because == cannot do this job: -0.0f equals 0.0f, and a NaN is not
    // equal even to itself.
    for (size_t i = 0; i < floats.size(); ++i)
        EXPECT_EQ(std::bit_cast<uint32_t>(store.GetFloat("f" + std::to_string(i))),
                  std::bit_cast<uint32_t>(floats[i]))
            << i;
    // The default 7 is none of the expected values, so a missing key cannot pass by accident.
    for (const auto& [key, value] : ints) EXPECT_EQ(store.GetInt(key, 7), value) << key;
    EXPECT_EQ(store.GetString("long"), longText);
    EXPECT_EQ(store.GetString("nul"), withNul);
    EXPECT_EQ(store.GetString("текст"), "Привет, мир ►");
}

// ---------------------------------------------------------------------------------------------

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// One way of spoiling the file before the store opens it. movedAside says whether the store must
// keep the old file under another name or may simply use it.
struct DamageCase {
    const char* name;
    void (*make)(const fs::path& file);
    bool movedAside;
};

// EmptyFile is the one case that is not damage: SQLite treats a zero-length file as a new
// database, so nothing is moved and nothing is logged.
const DamageCase kDamage[] = {
    {"RandomBytes",
     [](const fs::path& file) {
         std::mt19937 rng(3);
         std::string bytes(8192, '\0');
         for (auto& c : bytes) c = static_cast<char>(rng());
         WriteBytes(file, bytes);
     },
     true},
    {"Truncated",
     [](const fs::path& file) {
         {
             // The inner scope closes the store before the cut. Closing normally folds the WAL
             // into the main file, so halving that file removes pages that held rows.
             SqliteStore store(file);
             for (int i = 0; i < 2000; ++i) store.SetString("k" + std::to_string(i), std::string(100, 'x'));
             store.Save();
         }
         fs::resize_file(file, fs::file_size(file) / 2);
     },
     true},
    {"ForeignSchema",
     [](const fs::path& file) {
         // Builds a valid SQLite database whose kv table has other columns, so the file format is
         // fine and the mismatch lies in the schema alone.
         sqlite3* db = nullptr;
         sqlite3_open(file.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE kv(name TEXT, data BLOB)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
     },
     true},
    {"EmptyFile", [](const fs::path& file) { WriteBytes(file, ""); }, false},
};

class StoreDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(StoreDamageTest, DamagedFileIsMovedAsideAndTheStoreStartsEmpty) {
    TempFolder tmp;
    const auto file = tmp.Path() / "prefs.sqlite";
    GetParam().make(file);
    // Measured before the store touches the file, so the comparison with the moved copy can show
    // that its size was kept.
    const auto original = fs::file_size(file);
    ErrorLog errors;
    {
        SqliteStore store(file);
        EXPECT_TRUE(store.IsPersistent());
        EXPECT_TRUE(store.Keys().empty());
        store.SetInt("fresh", 1);
        store.Save();
    }
    const fs::path aside = file.string() + ".corrupt-1";
    if (GetParam().movedAside) {
        // ASSERT and not EXPECT, because the next line indexes the first entry. The message must
        // name the path where the old file went.
        ASSERT_EQ(errors.Lines().size(), 1u);
        EXPECT_NE(errors.Lines()[0].find(aside.string()), std::string::npos) << errors.Lines()[0];
        ASSERT_TRUE(fs::exists(aside));
        EXPECT_EQ(fs::file_size(aside), original);
    } else {
        EXPECT_TRUE(errors.Lines().empty());
        EXPECT_FALSE(fs::exists(aside));
    }
    // The temporary store reads the file that took the damaged one's place, which proves that the
    // save after recovery really reached the disk.
    EXPECT_EQ(SqliteStore(file).GetInt("fresh"), 1);
}

INSTANTIATE_TEST_SUITE_P(Damage, StoreDamageTest, ::testing::ValuesIn(kDamage),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyValueStore, SecondDamagedFileDoesNotOverwriteTheFirst) {
    TempFolder tmp;
    const auto file = tmp.Path() / "prefs.sqlite";
    ErrorLog errors;
    // A run of one letter has no SQLite header. Both files have the same size, so the first byte
    // is what tells them apart later.
    WriteBytes(file, std::string(4096, 'a'));
    { SqliteStore store(file); }
    WriteBytes(file, std::string(4096, 'b'));
    { SqliteStore store(file); }
    EXPECT_EQ(fs::file_size(file.string() + ".corrupt-1"), 4096u);
    EXPECT_EQ(fs::file_size(file.string() + ".corrupt-2"), 4096u);
    // Finding 'a' here shows that the second move chose the next number and left the first copy
    // alone.
    std::ifstream first(file.string() + ".corrupt-1");
    EXPECT_EQ(first.get(), 'a');
    EXPECT_EQ(errors.Lines().size(), 2u);
}

TEST(KeyValueStore, StoreThatCannotBeCreatedKeepsWorkingInMemory) {
    TempFolder tmp;
    WriteBytes(tmp.Path() / "file", "x");
    ErrorLog errors;
    // The parent of this path is a regular file, so the database cannot be created there. This
    // holds even for root, whom permission bits would not stop.
    SqliteStore store(tmp.Path() / "file/prefs.sqlite");
    EXPECT_FALSE(store.IsPersistent());
    ASSERT_EQ(errors.Lines().size(), 1u);
    store.SetInt("a", 1);
    store.Save();
    // One entry came from opening and one from the failed save. The value stays readable and still
    // counts as unsaved.
    EXPECT_EQ(errors.Lines().size(), 2u);
    EXPECT_EQ(store.GetInt("a"), 1);
    EXPECT_TRUE(store.HasUnsavedChanges());
    EXPECT_EQ(fs::file_size(tmp.Path() / "file"), 1u);
}

TEST(KeyValueStore, FailedSaveKeepsItsChangesForTheNextSave) {
    TempFolder tmp;
    const auto file = tmp.Path() / "prefs.sqlite";
    SqliteStore store(file, 0);
    store.SetInt("a", 1);
    {
        sqlite3* other = nullptr;  // another writer holds the lock
        ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
        // BEGIN IMMEDIATE takes SQLite's write lock at once, without needing a write. Only one
        // connection can hold it, so the store's save has to fail while this transaction is open.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        ErrorLog errors;
        store.Save();
        EXPECT_EQ(errors.Lines().size(), 1u);
        EXPECT_TRUE(store.HasUnsavedChanges());
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
    // No setter is called again after the failure, so the 1 found on reopening can only come from
    // the change that the failed save kept.
    store.Save();
    EXPECT_FALSE(store.HasUnsavedChanges());
    EXPECT_EQ(SqliteStore(file).GetInt("a"), 1);
}

TEST(KeyValueStore, CallsFromAnotherThreadThrow) {
    engine::MainThread::SetCurrent();
    auto& store = test::FakeStore::Install();
    std::string setMessage, saveMessage;
    std::thread worker([&] {
        // An exception leaving a thread function ends the process, so it is caught inside the
        // worker. Separate try blocks let Save run although SetInt has already thrown.
        try {
            engine::Store().SetInt("a", 1);
        } catch (const engine::InvalidOperationException& e) {
            setMessage = e.what();
        }
        try {
            engine::Store().Save();
        } catch (const engine::InvalidOperationException& e) {
            saveMessage = e.what();
        }
    });
    // The join makes the worker's writes to both strings visible here, so they need no lock.
    worker.join();
    EXPECT_EQ(setMessage, "SetInt can only be called from the main thread");
    EXPECT_EQ(saveMessage, "Save can only be called from the main thread");
    EXPECT_FALSE(store.HasKey("a"));
    engine::StoreHost::Close();
}

TEST(StoreHost, DefaultFileLivesInThePersistentDataFolder) {
    TempFolder tmp;
    engine::AppConfig config;
    config.persistentDataPath = tmp.Path() / "data";
    config.temporaryCachePath = tmp.Path() / "cache";
    engine::App::Configure(config);
    engine::StoreHost::OpenDefault();
    engine::Store().SetInt("a", 1);
    engine::Store().Save();
    // Closes the shared store before a separate one opens the same file and checks where it was
    // written.
    engine::StoreHost::Close();
    EXPECT_EQ(SqliteStore(tmp.Path() / "data/prefs.sqlite").GetInt("a"), 1);
    engine::StoreHost::OpenInMemory();
    // The default file holds "a" by now, so its absence shows that the in-memory store does not
    // load from that file.
    EXPECT_FALSE(engine::Store().HasKey("a"));
    engine::StoreHost::Close();
    // Resets the configuration so that later tests do not point at a folder that is about to be
    // deleted.
    engine::App::Configure({});
}

// ---------------------------------------------------------------------------------------------

TEST(FakeStore, CrashDropsExactlyTheUnsavedWrites) {
    auto& store = test::FakeStore::Install();
    store.SetInt("a", 1);
    store.SetString("b", "x");
    store.Save();
    // Three kinds of unsaved change: an overwrite, a deletion and a new key. The crash must undo
    // each, back to a = 1, b = "x" and no "c".
    store.SetInt("a", 2);
    store.DeleteKey("b");
    store.SetFloat("c", 0.5f);
    store.Crash();
    EXPECT_EQ(store.GetInt("a"), 1);
    EXPECT_EQ(store.GetString("b"), "x");
    EXPECT_FALSE(store.HasKey("c"));
    EXPECT_FALSE(store.HasUnsavedChanges());
    store.Save();  // nothing left to commit
    // Saves counts calls and Commits counts the calls that had something to write, hence 2 and 1.
    EXPECT_EQ(store.Saves(), 2);
    EXPECT_EQ(store.Commits(), 1);

    struct Expected {
        std::string key;
        bool deleted, saved, dropped;
    };
    // The write log keeps its entries in call order, dropped ones included. A deletion is an entry
    // without a value.
    const std::vector<Expected> expected{{"a", false, true, false},
                                         {"b", false, true, false},
                                         {"a", false, false, true},
                                         {"b", true, false, true},
                                         {"c", false, false, true}};
    ASSERT_EQ(store.Writes().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& w = store.Writes()[i];
        EXPECT_EQ(w.key, expected[i].key) << i;
        EXPECT_EQ(!w.value.has_value(), expected[i].deleted) << i;
        EXPECT_EQ(w.saved, expected[i].saved) << i;
        EXPECT_EQ(w.dropped, expected[i].dropped) << i;
    }
    engine::StoreHost::Close();
}

TEST(FakeStore, FailedSaveIsRetriedByTheNextSave) {
    auto& store = test::FakeStore::Install();
    store.SetInt("a", 1);
    store.FailNextSave();
    {
        ErrorLog errors;
        store.Save();
        EXPECT_EQ(errors.Lines().size(), 1u);
    }
    EXPECT_FALSE(store.Writes()[0].saved);
    EXPECT_TRUE(store.Saved().empty());
    store.Save();
    // The same log entry turns from unsaved to saved, without a new SetInt in between.
    EXPECT_TRUE(store.Writes()[0].saved);
    EXPECT_EQ(store.Saved().at("a").i, 1);
    engine::StoreHost::Close();
}

}  // namespace
