/*
 * Downloads bundles from a local HTTP server and checks both the finished request and what is left
 * on disk. The fixture points the engine's folders at a temporary root and builds one bundle that
 * the tests serve whole, cut short, slowly or not at all. Requests finish while the main thread's
 * queue is pumped, so a test starts them, pumps, and then looks at the result. Versioned bodies
 * are kept in the cache by name and hash, others only as long as their bundle.
 */
#include "engine/bundles/bundle_request.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/app.h"
#include "engine/base/main_thread.h"
#include "engine/bundles/cache.h"
#include "engine/net/net.h"
#include "tests/support/bundle_maker.h"
#include "tests/support/http_server.h"

namespace {

namespace fs = std::filesystem;
using engine::bundles::Bundle;
using engine::bundles::Cache;
using engine::bundles::Hash128;
using engine::bundles::Request;

// The length comes from the iterators, so zero bytes inside the bundle survive.
std::string AsText(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

class BundleThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::MainThread::SetCurrent();
        // Drops work queued by earlier tests, which would otherwise run during this test's first
        // pump.
        engine::MainThread::Clear();
        // The process id keeps test processes running side by side out of each other's folders.
        root = fs::temp_directory_path() / ("net-bundles-" + std::to_string(::getpid()));
        fs::remove_all(root);
        engine::AppConfig config;
        config.dataRoot = root / "data";
        config.persistentDataPath = root / "persistent";
        config.temporaryCachePath = root / "cache";
        // Cache paths derive from this configuration, so it has to be in place before any request
        // or Cache call.
        engine::App::Configure(config);
        bundle = AsText(test::MakeBundleFromFolder(test::BundleFixture("voices")));
    }
    void TearDown() override {
        // The network stops first, so that no transfer can queue more work after Clear or write
        // into the folder while it is being removed.
        engine::net::Shutdown();
        engine::MainThread::Clear();
        fs::remove_all(root);
    }

    // The defaults ask for an unversioned download, and a crc of 0 means the body is not checked
    // against one.
    std::shared_ptr<Request> Fetch(const std::string& path, Hash128 version = {}, std::uint32_t crc = 0) {
        auto r = Request::Get(server.Url(path), version, crc);
        r->SetTimeout(1.0f);
        return r;
    }
    static bool Finish(const std::shared_ptr<Request>& r) {
        return test::PumpUntil([&] { return r->IsDone(); });
    }

    fs::path root;
    std::string bundle;
    test::HttpServer server;
};

TEST_F(BundleThreadTest, VersionsAreDownloadedOnceAndServedFromDisk) {
    const std::string path = "/b/voices.bundle";
    server.Route(path, 200, bundle);
    const Hash128 v1(0, 0, 0, 1), v2(0, 0, 0, 2);

    // Both versions share one address and differ only by hash, so each needs a download of its
    // own: two requests in total.
    for (Hash128 v : {v1, v2}) {
        auto r = Fetch(path, v);
        EXPECT_FALSE(r->IsDone());
        ASSERT_TRUE(Finish(r));
        EXPECT_EQ(r->Error(), "");
        EXPECT_EQ(r->ResponseCode(), 200);
        EXPECT_EQ(r->Progress(), 1.0f);
        EXPECT_EQ(r->DownloadedBytes(), bundle.size());
        EXPECT_EQ(r->GetResponseHeader("Content-Length"), std::to_string(bundle.size()));
        ASSERT_TRUE(r->GetBundle());
        r->GetBundle()->Unload(true);
        EXPECT_TRUE(Cache::IsVersionCached(server.Url(path), v));
    }
    EXPECT_TRUE(fs::is_regular_file(root / "cache" / "bundles" / "voices.bundle" / v1.ToString()));
    EXPECT_EQ(server.RequestCount(path), 2u);

    const std::string url = server.Url(path);
    // With the server gone, the bundle below can only come from disk. The address was taken
    // beforehand for the same reason.
    server.Stop();
    auto cached = Request::Get(url, v1);
    EXPECT_FALSE(cached->IsDone());  // served at the next frame start
    ASSERT_TRUE(Finish(cached));
    EXPECT_EQ(cached->Error(), "");
    ASSERT_TRUE(cached->GetBundle());
    EXPECT_EQ(cached->GetBundle()->Name(), "voices");

    EXPECT_TRUE(Cache::ClearOtherCachedVersions("voices.bundle", v2));
    EXPECT_FALSE(Cache::IsVersionCached(url, v1));
    EXPECT_TRUE(Cache::IsVersionCached(url, v2));
    // The version was cleared and the server is down, so the request has to end with an error and
    // not hang or find a stale file.
    auto gone = Request::Get(url, v1);
    ASSERT_TRUE(Finish(gone));
    EXPECT_FALSE(gone->Error().empty());
    EXPECT_FALSE(gone->GetBundle());

    EXPECT_TRUE(Cache::ClearAllCachedVersions("voices.bundle"));
    EXPECT_TRUE(Cache::GetCachedVersions("voices.bundle").empty());
}

TEST_F(BundleThreadTest, DamagedCacheEntryIsFetchedAgain) {
    server.Route("/voices", 200, bundle);
    const Hash128 v(1, 2, 3, 4);
    // The junk sits exactly where the cache looks for this version. The request must notice the
    // damage, download once and leave a loadable file in its place.
    test::WriteBytes(Cache::PathOf(server.Url("/voices"), v), {'j', 'u', 'n', 'k'});
    auto r = Fetch("/voices", v);
    ASSERT_TRUE(Finish(r));
    EXPECT_TRUE(r->GetBundle());
    EXPECT_EQ(server.RequestCount("/voices"), 1u);
    EXPECT_TRUE(Bundle::LoadFromFile(Cache::PathOf(server.Url("/voices"), v).string()));
}

TEST_F(BundleThreadTest, FailedTransfersGiveNoBundleAndNoCacheEntry) {
    server.Route("/short", 200, bundle);
    // The announced length is 100 bytes more than the body, so the transfer ends early although
    // the whole bundle has arrived.
    server.Truncate("/short", bundle.size() + 100);
    server.Route("/junk", 200, "not a bundle");
    server.Route("/stall", 200, bundle);
    server.Stall("/stall");
    server.Route("/crc", 200, bundle);
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bundle.data()), static_cast<uInt>(bundle.size())));

    struct Case {
        std::string path;
        std::uint32_t crc;
        long code;
        std::string error;
        bool shortTransfer;
    };
    // A short transfer leaves Error empty, so a missing bundle is the sign of failure to test for.
    // The stalled request never gets a response and keeps code 0. Flipping one bit of the right
    // crc guarantees a mismatch.
    const std::vector<Case> cases = {
        {"/missing", 0, 404, "HTTP 404", false},         {"/short", 0, 200, "", true},
        {"/junk", 0, 200, "Invalid bundle data", false}, {"/stall", 0, 0, "Request timeout", false},
        {"/crc", crc ^ 1u, 200, "CRC mismatch", false},
    };
    const Hash128 v(0, 0, 0, 9);
    std::vector<std::shared_ptr<Request>> requests;
    for (const auto& c : cases) {
        // All requests share one version and run at the same time; only the names taken from their
        // addresses keep their cache entries apart.
        requests.push_back(Fetch(c.path, v, c.crc));
        requests.back()->SetTimeout(0.5f);
    }
    ASSERT_TRUE(test::PumpUntil(
        [&] { return std::all_of(requests.begin(), requests.end(), [](auto& r) { return r->IsDone(); }); }));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        const auto& r = requests[i];
        EXPECT_EQ(r->ResponseCode(), cases[i].code);
        EXPECT_EQ(r->Error(), cases[i].error);
        EXPECT_FALSE(r->GetBundle());
        EXPECT_FALSE(Cache::IsVersionCached(server.Url(cases[i].path), v));
        // Progress stays between 0 and 1 only for the short transfer, as received bytes are
        // measured against the announced length. The other failures end at 1.
        if (cases[i].shortTransfer) {
            EXPECT_LT(r->Progress(), 1.0f);
            EXPECT_GT(r->Progress(), 0.0f);
            EXPECT_EQ(r->DownloadedBytes(), bundle.size());
        } else {
            EXPECT_EQ(r->Progress(), 1.0f);
        }
    }

    // Same address and version as the mismatch above, now with the right crc: the refused body
    // must not stand in the way.
    auto good = Fetch("/crc", v, crc);
    ASSERT_TRUE(Finish(good));
    EXPECT_TRUE(good->GetBundle());

    // Bodies stream to part files; only the complete one stays, under its version's name.
    requests.clear();
    // The requests are let go and the queue is drained before the folder is listed, so that files
    // they still hold are not mistaken for leftovers.
    good.reset();
    engine::MainThread::Drain();
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(Cache::Root()))
        if (entry.is_regular_file())
            files.push_back(entry.path().parent_path().filename().string() + "/" +
                            entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"crc/" + v.ToString()});
}

TEST_F(BundleThreadTest, ProgressFollowsReceivedBytesAtFrameStarts) {
    server.Route("/slow", 200, bundle);
    // A quarter of the size plus one byte splits the body into at most four pieces; 1000 bytes
    // would go out as 251, 251, 251 and 247.
    server.Drip("/slow", bundle.size() / 4 + 1, 100);
    auto r = Fetch("/slow");
    std::vector<float> seen;
    ASSERT_TRUE(test::PumpUntil(
        [&] {
            // Only changes are recorded, so the list shows each step once. It must not fall, must
            // hold a value strictly between 0 and 1, and must end at 1.
            if (seen.empty() || seen.back() != r->Progress()) seen.push_back(r->Progress());
            return r->IsDone();
        },
        3000));
    EXPECT_TRUE(r->GetBundle());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](float p) { return p > 0 && p < 1; }));
    EXPECT_EQ(seen.back(), 1.0f);
    EXPECT_FALSE(Cache::IsVersionCached(server.Url("/slow"), Hash128()));  // no version: not kept
}

// Without a version the body goes to a part file as well, so memory stays
// flat; the bundle reads from that file and deletes it when released.
TEST_F(BundleThreadTest, AnUnversionedBodyLivesInAFileOnlyAsLongAsItsBundle) {
    server.Route("/voices.bundle", 200, bundle);
    auto r = Fetch("/voices.bundle");
    ASSERT_TRUE(Finish(r));
    auto loaded = r->GetBundle();
    ASSERT_TRUE(loaded) << r->Error();
    const fs::path folder = Cache::Root() / "unversioned";
    // The folder may not exist yet. The error code overloads then give an empty list where the
    // plain ones would throw.
    auto files = [&] {
        std::vector<fs::path> out;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            out.push_back(it->path());
        return out;
    };
    ASSERT_EQ(files().size(), 1u);
    EXPECT_EQ(fs::file_size(files().front()), bundle.size());
    ASSERT_FALSE(loaded->Assets().empty());
    EXPECT_TRUE(loaded->LoadAsset<engine::Object>(loaded->Assets().front().name));
    // Unloading is enough to delete the file, even while the request and the reference are still
    // in scope.
    loaded->Unload(true);
    EXPECT_TRUE(files().empty());

    server.Truncate("/voices.bundle", bundle.size() + 10);
    auto cut = Fetch("/voices.bundle");
    ASSERT_TRUE(Finish(cut));
    EXPECT_FALSE(cut->GetBundle());
    cut->Dispose();
    cut.reset();
    EXPECT_TRUE(files().empty()) << "a short transfer leaves no file behind";
}

TEST_F(BundleThreadTest, AbortEndsTheRequest) {
    server.Route("/stall", 200, bundle);
    server.Stall("/stall");
    auto r = Fetch("/stall", Hash128(0, 0, 0, 1));
    // Waits until the server has seen the request, so that Abort hits a transfer under way and not
    // one still to be sent.
    ASSERT_TRUE(server.WaitForRequests("/stall", 1));
    r->Abort();
    // Abort takes effect at once, with no pump in between.
    EXPECT_TRUE(r->IsDone());
    EXPECT_EQ(r->Error(), "Request aborted");
    // The server may now send the body it held back, and the drain runs whatever that queues. The
    // aborted request must still have no bundle.
    server.Release("/stall");
    engine::MainThread::Drain();
    EXPECT_FALSE(r->GetBundle());
}

TEST_F(BundleThreadTest, CacheNamesNeverLeaveTheCacheFolder) {
    // The name is the last path segment without query, fragment or trailing slash. Backslashes,
    // control characters and each dot of a ".." turn into underscores, so the seven characters
    // between "a" and "evil" give seven of them. Percent escapes are not decoded. The last literal
    // is split because "\x7fb" would be read as one longer hex escape.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"https://cdn.example.org/Android/voices.bundle?x=1#f", "voices.bundle"},
        {"https://cdn.example.org/Android/english.locale/", "english.locale"},
        {"file:///tmp/data/common", "common"},
        {"/local/StreamingAssets/common", "common"},
        {"https://cdn.example.org/..", "__"},
        {"https://cdn.example.org/", "_"},
        {"https://cdn.example.org/a\\..\\..\\evil", "a_______evil"},
        {"https://cdn.example.org/a%2F..%2Fb", "a%2F__%2Fb"},
        {std::string("https://cdn.example.org/a\x01\x7f"
                     "b"),
         "a__b"},
    };
    for (const auto& [url, name] : names) EXPECT_EQ(Cache::NameOf(url), name) << url;

    // Asked by a name that climbs out, the cache touches nothing outside.
    test::WriteBytes(root / "outside" / Hash128(0, 0, 0, 1).ToString(), {'x'});
    // Clearing reports success even though nothing was removed.
    EXPECT_TRUE(Cache::ClearAllCachedVersions("../outside"));
    EXPECT_TRUE(fs::exists(root / "outside" / Hash128(0, 0, 0, 1).ToString()));

    server.Route("/b/..%2F..%2Fevil", 200, bundle);
    auto r = Fetch("/b/..%2F..%2Fevil", Hash128(0, 0, 0, 3));
    ASSERT_TRUE(Finish(r));
    ASSERT_TRUE(r->GetBundle());
    for (const auto& entry : fs::recursive_directory_iterator(root / "cache")) {
        if (!entry.is_regular_file()) continue;
        // Taken relative to the bundles folder, a kept file must have exactly two parts, name and
        // version. A file outside that folder would begin with "..".
        auto relative = fs::relative(entry.path(), root / "cache" / "bundles");
        EXPECT_EQ(std::distance(relative.begin(), relative.end()), 2) << entry.path();
        EXPECT_EQ(relative.begin()->string().find(".."), std::string::npos) << entry.path();
    }
}

}  // namespace
