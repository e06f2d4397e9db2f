/*
 * Loads bundles from memory and from files and checks which assets they hand out, when
 * asynchronous loads finish, and how bad data is refused. The test registers its own two asset
 * types with the loader table, so that decoding can be watched without real formats. Asynchronous
 * requests end when the main thread's queue is drained, so those tests first claim the main
 * thread. Refusals are counted through a log sink that lives as long as its scope.
 */
#include "engine/bundles/bundle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/main_thread.h"
#include "engine/bundles/asset_loader.h"
#include "engine/bundles/hash128.h"
#include "engine/bundles/manifest.h"
#include "engine/resources/assets.h"
#include "tests/support/bundle_maker.h"

namespace {

using engine::Ref;
using engine::bundles::Bundle;
using engine::bundles::Hash128;

// Asset types of the test, plugged in the way the owning areas plug theirs.
struct Note : engine::Object {
    // Holds the asset's bytes unchanged, so a test can compare it with what went into the bundle.
    std::string text;
};
struct Picture : engine::Object {};

// Initialising this constant registers the loaders before main runs, and so before any test. Each
// one is found by the type string that bundle entries carry.
const bool s_Registered = [] {
    engine::bundles::AssetLoaders::Register<Note>("note", [](const engine::bundles::AssetSource& s) {
        // A null result is how a loader refuses data; LoadAsset then gives an unset reference.
        if (s.bytes.empty()) return std::shared_ptr<Note>();  // undecodable
        auto note = std::make_shared<Note>();
        note->text.assign(s.bytes.begin(), s.bytes.end());
        return note;
    });
    engine::bundles::AssetLoaders::Register<Picture>(
        "picture", [](const engine::bundles::AssetSource&) { return std::make_shared<Picture>(); });
    return true;
}();

// Collects error messages from construction to destruction. The sink holds a pointer to this
// object, so the object must stay where it was built, and the destructor has to remove the sink.
class ErrorLog {
public:
    ErrorLog() {
        m_Sink = engine::Log::AddSink([this](const engine::LogEntry& e) {
            if (e.type == engine::LogType::Error) lines.push_back(e.message);
        });
    }
    ~ErrorLog() { engine::Log::RemoveSink(m_Sink); }
    std::vector<std::string> lines;

private:
    engine::SinkId m_Sink;
};

// Each entry is name, type, path and content. The set covers a name shared by two types, an entry
// without content, and a type no loader is registered for.
std::vector<std::uint8_t> NotesBundle() {
    return test::MakeBundle("notes", {{"hello", "note", "notes/hello.txt", "Привет"},
                                      {"Bye", "note", "notes/bye.txt", "Пока"},
                                      {"hello", "picture", "pictures/hello.png", "png"},
                                      {"empty", "note", "notes/empty.txt", ""},
                                      {"film", "movie", "films/film.mp4", "data"}});
}

TEST(Bundle, NamedAssetsLoadOnceByNameOrPath) {
    auto bundle = Bundle::LoadFromMemory(NotesBundle());
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->Name(), "notes");

    auto hello = bundle->LoadAsset<Note>("hello");
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->text, "Привет");
    EXPECT_EQ(hello->Name(), "hello");
    // Names match whatever their case, and paths with or without extension. Comparing with the
    // first reference shows that the same object comes back and is not decoded again.
    EXPECT_EQ(bundle->LoadAsset<Note>("HELLO"), hello);
    EXPECT_EQ(bundle->LoadAsset<Note>("notes/hello.txt"), hello);
    EXPECT_EQ(bundle->LoadAsset<Note>("notes/hello"), hello);
    EXPECT_EQ(bundle->LoadAsset<Note>("bye")->text, "Пока");
    EXPECT_TRUE(bundle->LoadAsset<Picture>("hello"));  // same name, other type
    EXPECT_TRUE(bundle->Contains("BYE"));
}

TEST(Bundle, AssetsThatCannotBeServedAreUnsetAndLogged) {
    auto bundle = Bundle::LoadFromMemory(NotesBundle());
    ASSERT_TRUE(bundle);
    ErrorLog log;
    EXPECT_FALSE(bundle->LoadAsset<Note>("missing"));
    EXPECT_FALSE(bundle->LoadAsset<Picture>("Bye"));
    EXPECT_FALSE(bundle->LoadAsset<Note>("empty"));           // decoder refuses the data
    EXPECT_FALSE(bundle->LoadAsset<engine::Object>("film"));  // no decoder for the type
    // All four loads come back unset, but only two of them are logged as errors. An unset
    // reference alone does not promise a log line.
    EXPECT_EQ(log.lines.size(), 2u);
}

TEST(Bundle, LoadAllAssetsAsyncEndsAtFrameStartInIndexOrder) {
    engine::MainThread::SetCurrent();
    auto bundle = Bundle::LoadFromMemory(NotesBundle());
    ASSERT_TRUE(bundle);
    auto request = bundle->LoadAllAssetsAsync<Note>();
    int completed = 0;
    // Subscribed before the drain, since that is where the request ends and calls its handlers,
    // once.
    request->Completed += [&](engine::bundles::AssetsRequest<Note>&) { ++completed; };
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(request->Progress(), 0.0f);
    engine::MainThread::Drain();
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->Progress(), 1.0f);
    EXPECT_EQ(completed, 1);
    // The bundle has three notes, but the empty one cannot be decoded and is left out, so the
    // results are fewer than the matching entries. The rest keep the order of the index.
    ASSERT_EQ(request->AllAssets().size(), 2u);
    EXPECT_EQ(request->AllAssets()[0]->text, "Привет");
    EXPECT_EQ(request->AllAssets()[1]->text, "Пока");
}

TEST(Bundle, UnloadDestroysLoadedAssetsOnlyWhenAsked) {
    for (bool destroy : {true, false}) {
        SCOPED_TRACE(destroy);
        auto bundle = Bundle::LoadFromMemory(NotesBundle());
        ASSERT_TRUE(bundle);
        auto hello = bundle->LoadAsset<Note>("hello");
        bundle->Unload(destroy);
        // The reference notices that its object was destroyed and turns unset. Without destruction
        // the asset outlives its bundle and keeps its text.
        EXPECT_EQ(static_cast<bool>(hello), !destroy);
        EXPECT_FALSE(bundle);
        // Goes through the raw pointer because the reference itself is already unset. An unloaded
        // bundle serves nothing, whichever way it was unloaded.
        EXPECT_FALSE(bundle.Get()->LoadAsset<Note>("Bye"));
        if (!destroy) {
            EXPECT_EQ(hello->text, "Привет");
        }
    }
}

TEST(Bundle, FolderFixtureLoadsFromFileAsync) {
    engine::MainThread::SetCurrent();
    // The process id in the folder name keeps parallel runs apart.
    auto file = std::filesystem::temp_directory_path() / ("net-bundle-" + std::to_string(::getpid())) /
                "voices.bundle";
    test::WriteBytes(file, test::MakeBundleFromFolder(test::BundleFixture("voices")));
    auto request = Bundle::LoadFromFileAsync(file.string());
    EXPECT_FALSE(request->IsDone());
    engine::MainThread::Drain();
    ASSERT_TRUE(request->IsDone());
    auto bundle = request->GetBundle();
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->Name(), "voices");
    ASSERT_EQ(bundle->Assets().size(), 2u);
    EXPECT_EQ(bundle->Assets()[1].path, "text/bye.txt");
    auto texts = bundle->LoadAllAssetsAsync<engine::TextAsset>();
    engine::MainThread::Drain();
    ASSERT_EQ(texts->AllAssets().size(), 2u);
    EXPECT_EQ(texts->AllAssets()[0]->Text(), "Привет");
    EXPECT_EQ(texts->AllAssets()[1]->Name(), "Bye");
    // The whole folder goes, so the load of an absent file below finds neither file nor folder. It
    // must give an unset reference and one error, not throw.
    std::filesystem::remove_all(file.parent_path());

    ErrorLog log;
    EXPECT_FALSE(Bundle::LoadFromFile((file.parent_path() / "absent.bundle").string()));
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(Bundle, MalformedDataIsRefused) {
    // This index is valid by itself. It fails in the table because a.txt is not in the archive,
    // and passes at the end once the file is added.
    const std::string good = R"({"name":"b","assets":[{"name":"a","type":"note","path":"a.txt"}]})";
    // Writing an entry back out recurses per level; this deep a nest overflowed the stack.
    const std::string deep = R"({"assets":[{"name":"a","type":"note","path":"a.txt","x":)" +
                             std::string(200000, '[') + std::string(200000, ']') + "}]}";
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // The rows fail at successive stages: opening the archive, finding and parsing the index,
    // checking the types of its fields, and matching its entries to files.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"not a zip", {'P', 'K', 3, 4, 'x', 'y'}},
        {"no index", test::MakeZip({{"a.txt", "x"}})},
        {"index not JSON", test::MakeZip({{"index.json", "{assets:"}, {"a.txt", "x"}})},
        {"index a list", test::MakeZip({{"index.json", "[]"}})},
        {"assets not a list", test::MakeZip({{"index.json", R"({"assets":{}})"}})},
        {"name not text", test::MakeZip({{"index.json", R"({"name":5,"assets":[]})"}})},
        {"entry without path", test::MakeZip({{"index.json", R"({"assets":[{"name":"a","type":"note"}]})"}})},
        {"entry not an object", test::MakeZip({{"index.json", R"({"assets":[7]})"}})},
        {"listed file missing", test::MakeZip({{"index.json", good}})},
        {"index nested too deep", test::MakeZip({{"index.json", deep}, {"a.txt", "x"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new log for each case, so that exactly one error is expected per refusal, not a
        // running total.
        ErrorLog log;
        EXPECT_FALSE(Bundle::LoadFromMemory(c.bytes));
        EXPECT_EQ(log.lines.size(), 1u);
    }
    EXPECT_TRUE(Bundle::LoadFromMemory(test::MakeZip({{"index.json", good}, {"a.txt", "x"}})));
}

TEST(Manifest, ListsBundlesWithHashes) {
    auto bundle = Bundle::LoadFromMemory(test::MakeBundleFromFolder(test::BundleFixture("manifest")));
    ASSERT_TRUE(bundle);
    auto manifest = bundle->LoadAsset<engine::bundles::Manifest>("AssetBundleManifest");
    ASSERT_TRUE(manifest);
    // The order is the one in the manifest, not alphabetical.
    EXPECT_EQ(manifest->AllBundles(),
              (std::vector<std::string>{"english.locale", "russian.locale", "common"}));
    EXPECT_EQ(manifest->GetBundleHash("russian.locale"), Hash128(0, 0, 0, 7));
    EXPECT_EQ(manifest->GetBundleHash("common").ToString(), "ffffffff00000000ffffffff00000001");
    // An unlisted name gives an invalid hash, so callers have to test IsValid before using it as a
    // version.
    EXPECT_FALSE(manifest->GetBundleHash("german.locale").IsValid());

    // In turn: not an object, an entry without a hash, a hash that is not hex, and broken JSON.
    // Each gives no manifest and one error.
    for (const char* text :
         {"[]", R"({"bundles":[{"name":"a"}]})", R"({"bundles":[{"name":"a","hash":"xyz"}]})", "{"}) {
        ErrorLog log;
        EXPECT_FALSE(engine::bundles::Manifest::Parse(text, "test")) << text;
        EXPECT_EQ(log.lines.size(), 1u);
    }
}

TEST(Hash128, ParsesAndPrintsThirtyTwoHexDigits) {
    // Eight digits make one of the four numbers, leftmost first, and upper and lower case read
    // alike.
    EXPECT_EQ(Hash128::Parse("0123456789ABCDEF0123456789abcdef"),
              Hash128(0x01234567, 0x89abcdef, 0x01234567, 0x89abcdef));
    EXPECT_EQ(Hash128(0, 0, 0, 7).ToString(), "00000000000000000000000000000007");
    // Among these are 32 characters with a "g" at the end and 33 valid digits, so both the
    // alphabet and the exact length are checked.
    for (const char* bad :
         {"", "123", "0123456789abcdef0123456789abcdeg", "0123456789abcdef0123456789abcdef0"})
        EXPECT_FALSE(Hash128::Parse(bad).IsValid()) << bad;
}

}  // namespace
