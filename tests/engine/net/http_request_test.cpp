/*
 * Runs HTTP requests against a small server inside the test process and checks what a caller can
 * read afterwards: result, error text, status code, body, progress and completion calls. The
 * transfers happen on a network worker, while the test thread plays the engine's main thread. What
 * the worker finishes becomes visible on the main thread at a frame, so tests send a request and
 * then pump frames until IsDone turns true before they read it. Options such as headers, limits,
 * time-outs and sinks are set between Get and Send. The last tests check header validation,
 * address parsing and the reachability override without a server.
 */
#include "engine/net/http_request.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/exceptions.h"
#include "engine/base/main_thread.h"
#include "engine/net/net.h"
#include "engine/net/reachability.h"
#include "engine/net/uri.h"
#include "tests/support/http_server.h"

namespace {

using engine::http::Request;
using engine::http::Result;

// Makes the test thread the main thread and gives it a server. A test that sends requests needs
// this fixture, because completion is published through the main-thread queue.
class HttpThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The thread has to be registered before a request is sent, since the tests expect
        // handlers to see MainThread::IsCurrent() as true. Clearing the queue here and in TearDown
        // keeps work left by one test out of the next.
        engine::MainThread::SetCurrent();
        engine::MainThread::Clear();
    }
    void TearDown() override {
        // The network stops before the queue is cleared, so anything it posts while ending is
        // dropped too. The server member is still alive at this point, because the fixture is
        // destroyed after TearDown.
        engine::net::Shutdown();
        engine::MainThread::Clear();
    }

    // Returns a request that is already sent, so a test that needs headers, a byte limit, a
    // deadline or a sink builds its request by hand instead. The time-out is in seconds. Tests
    // that hold the answer back and end the request themselves pass 0.
    std::shared_ptr<Request> Fetch(const std::string& path, float timeout = 1.0f) {
        auto r = Request::Get(server.Url(path));
        r->SetTimeout(timeout);
        r->Send();
        return r;
    }
    // False means the pump gave up before the request finished. Callers wrap it in ASSERT_TRUE, so
    // they stop there rather than compare the fields of an unfinished request.
    static bool Finish(const std::shared_ptr<Request>& r) {
        return test::PumpUntil([&] { return r->IsDone(); });
    }

    // GoogleTest builds a new fixture for every test, so routes, stalls and the request log do not
    // carry over.
    test::HttpServer server;
};

TEST_F(HttpThreadTest, SuccessCarriesBodyHeadersAndCallerHeaders) {
    // The route is registered without a query and still answers /hello?lang=ru. The log checked
    // below keeps the full target, query included.
    server.Route("/hello", 200, "Привет", {{"X-Answer", "42"}});
    auto r = Request::Get(server.Url("/hello?lang=ru"));
    r->SetRequestHeader("User-Agent", "TestAgent/1.0");
    r->SetRequestHeader("X-Custom", "first");
    // The same name in another case has to replace the first value, so the server is expected to
    // see "second".
    r->SetRequestHeader("x-custom", "second");
    r->Send();
    ASSERT_TRUE(Finish(r));

    EXPECT_EQ(r->Result(), Result::Success);
    EXPECT_EQ(r->ResponseCode(), 200);
    EXPECT_EQ(r->Error(), "");
    EXPECT_EQ(r->Text(), "Привет");
    // Sizes count bytes, not letters: the six Cyrillic letters take two bytes each in UTF-8, which
    // makes 12.
    EXPECT_EQ(r->Data().size(), std::string("Привет").size());
    EXPECT_EQ(r->DownloadedBytes(), r->Data().size());
    EXPECT_FLOAT_EQ(r->DownloadProgress(), 1.0f);
    // The server sent X-Answer and the lookup uses x-answer, so names match whatever their case. A
    // header that did not arrive reads as an empty string.
    EXPECT_EQ(r->GetResponseHeader("x-answer"), "42");
    EXPECT_EQ(r->GetResponseHeader("Missing"), "");

    auto log = server.Requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].target, "/hello?lang=ru");
    EXPECT_EQ(log[0].Header("User-Agent"), "TestAgent/1.0");
    EXPECT_EQ(log[0].Header("X-Custom"), "second");
}

TEST_F(HttpThreadTest, RedirectsAreFollowed) {
    // The Location holds just a path, so the client has to resolve it against the address it asked
    // before it can follow.
    server.Route("/old", 302, "", {{"Location", "/new"}});
    server.Route("/new", 200, "moved");
    auto r = Fetch("/old");
    ASSERT_TRUE(Finish(r));
    EXPECT_EQ(r->Result(), Result::Success);
    EXPECT_EQ(r->Text(), "moved");
}

// Any address that reaches a request would otherwise read local files.
TEST_F(HttpThreadTest, OnlyWebAddressesAreFetched) {
    auto path = std::filesystem::temp_directory_path() / ("net-file-" + std::to_string(::getpid()) + ".txt");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // first request.
    std::ofstream(path) << "packaged";
    for (const std::string url : {"file://" + path.string(), std::string("ftp://127.0.0.1/x"),
                                  std::string("dict://127.0.0.1/x")}) {
        auto r = Request::Get(url);
        r->Send();
        ASSERT_TRUE(Finish(r)) << url;
        // A refused scheme does not throw from Send. It ends like a failed connection, with IsDone
        // set and no data.
        EXPECT_EQ(r->Result(), Result::ConnectionError) << url;
        EXPECT_TRUE(r->Data().empty()) << url;
    }
    std::filesystem::remove(path);
}

TEST_F(HttpThreadTest, BodiesPastTheByteLimitFailTheRequest) {
    server.Route("/big", 200, std::string(1000, 'b'));
    struct Case {
        std::uint64_t requestLimit;  // 0: the network-wide setting
        std::uint64_t setting;
        bool ok;
    };
    // The body is 1000 bytes and the limit is inclusive: 999 fails, 1000 passes. In the third row
    // the request sets nothing, so the setting of 100 applies and the body fails. In the last row
    // the request's own 5000 wins over the smaller setting.
    const Case cases[] = {{999, engine::net::kDefaultMaxResponseBytes, false},
                          {1000, engine::net::kDefaultMaxResponseBytes, true},
                          {0, 100, false},
                          {5000, 100, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.requestLimit) + " / " + std::to_string(c.setting));
        engine::net::SetMaxResponseBytes(c.setting);
        auto r = Request::Get(server.Url("/big"));
        if (c.requestLimit) r->SetMaxBytes(c.requestLimit);
        r->SetTimeout(1.0f);
        r->Send();
        ASSERT_TRUE(Finish(r));
        EXPECT_EQ(r->Result(), c.ok ? Result::Success : Result::ConnectionError);
        if (!c.ok) {
            EXPECT_NE(r->Error().find("limit"), std::string::npos) << r->Error();
            // An overrun discards the whole body, including the bytes that had still fitted under
            // the limit.
            EXPECT_TRUE(r->Data().empty());
        } else {
            EXPECT_EQ(r->TakeData().size(), 1000u);
            EXPECT_TRUE(r->Data().empty()) << "the body was moved out";
        }
    }
    // The setting belongs to the network module, not to a request, and the last case left it at
    // 100 bytes. Without this line that value could reach later tests.
    engine::net::SetMaxResponseBytes(engine::net::kDefaultMaxResponseBytes);
}

TEST_F(HttpThreadTest, FailuresEndWithTheirResult) {
    // Starting a second server and stopping it again yields an address where nothing listens any
    // more, so the connection is refused. The address is taken while the server is still up.
    test::HttpServer closed;
    std::string refused = closed.Url("/x");
    closed.Stop();

    server.Route("/missing", 404, "no");
    server.Route("/broken", 500, "oops");
    // The route redirects to itself, so the request ends when the client gives up following. The
    // table expects the code of the last answer, 302, to remain readable.
    server.Route("/loop", 302, "", {{"Location", "/loop"}});
    server.Route("/drop", 200, "never");
    server.Drop("/drop");
    server.Route("/short", 200, "0123456789");
    // Ten bytes are sent where the client is led to expect 100. The status line has arrived by
    // then, so the code is 200 although the request fails.
    server.Truncate("/short", 100);
    server.Route("/stall", 200, "late");
    server.Stall("/stall");

    struct Case {
        std::string url;
        Result result;
        long code;
        std::string error;  // empty: any non-empty message
    };
    // ProtocolError stands for a complete answer with an error status, ConnectionError for a
    // transfer that did not complete. The code is independent of that: it is 0 if no answer began,
    // otherwise the last status received, as with 302 for /loop and 200 for /short.
    const std::vector<Case> cases = {
        {server.Url("/missing"), Result::ProtocolError, 404, "HTTP 404"},
        {server.Url("/broken"), Result::ProtocolError, 500, "HTTP 500"},
        {refused, Result::ConnectionError, 0, ""},
        {server.Url("/loop"), Result::ConnectionError, 302, ""},
        {server.Url("/drop"), Result::ConnectionError, 0, ""},
        {server.Url("/short"), Result::ConnectionError, 200, ""},
        {server.Url("/stall"), Result::ConnectionError, 0, "Request timeout"},
    };
    // All requests are sent before the first wait, so they run side by side and the stalled one
    // costs its 0.5 s once instead of holding up the others.
    std::vector<std::shared_ptr<Request>> requests;
    for (const auto& c : cases) {
        requests.push_back(Request::Get(c.url));
        requests.back()->SetTimeout(0.5f);
        requests.back()->Send();
    }
    ASSERT_TRUE(test::PumpUntil([&] {
        for (auto& r : requests)
            if (!r->IsDone()) return false;
        return true;
    }));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].url);
        EXPECT_EQ(requests[i]->Result(), cases[i].result);
        EXPECT_EQ(requests[i]->ResponseCode(), cases[i].code);
        if (cases[i].error.empty())
            EXPECT_FALSE(requests[i]->Error().empty());
        else
            EXPECT_EQ(requests[i]->Error(), cases[i].error);
    }
    // Index 5 is the /short row, so these two checks depend on the order of the table. The ten
    // bytes that arrived are counted, and progress stays below 1 because more were expected.
    EXPECT_LT(requests[5]->DownloadProgress(), 1.0f);
    EXPECT_EQ(requests[5]->DownloadedBytes(), 10u);
}

// HTTPS against a server whose certificate is made at test time: trusted only
// through the extra CA file, and that trust never carries over to a request
// without it (run one after the other, so a kept connection or cached store
// would show).
TEST_F(HttpThreadTest, HttpsTrustsTheExtraCaFileAndNothingElse) {
    test::HttpServer secure(test::HttpServer::Scheme::Https);
    // The rows marked Success need a real certificate file. Without this check, a server that
    // failed to make one would show up as a puzzling trust failure further down.
    ASSERT_FALSE(secure.CaFile().empty());
    secure.Route("/secret", 200, "secure");
    secure.Route("/short", 200, "0123456789");
    secure.Truncate("/short", 100);

    struct Case {
        const char* name;
        std::string globalCa;
        // With nullopt the request is left alone and the runtime-wide file applies. A value that
        // is present overrides that file for this one request, which is how "request opts out"
        // loses the trust its runtime setting would have given.
        std::optional<std::string> requestCa;
        const char* path;
        Result result;
    };
    // Trust alone is not enough for success: the "cut short" row passes the certificate check and
    // still has to fail on its incomplete body. A CA file that does not exist ends in an ordinary
    // connection error with a message.
    const std::vector<Case> cases = {
        {"request file", "", secure.CaFile(), "/secret", Result::Success},
        {"no file after a trusted one", "", std::nullopt, "/secret", Result::ConnectionError},
        {"runtime file", secure.CaFile(), std::nullopt, "/secret", Result::Success},
        {"request opts out", secure.CaFile(), "", "/secret", Result::ConnectionError},
        {"missing file", "", "/nonexistent/ca.pem", "/secret", Result::ConnectionError},
        {"cut short", "", secure.CaFile(), "/short", Result::ConnectionError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This is set in every round, also when the row names no file, because the value from the
        // row before would otherwise still apply.
        engine::net::SetExtraCaFile(c.globalCa);
        auto r = Request::Get(secure.Url(c.path));
        if (c.requestCa) r->SetExtraCaFile(*c.requestCa);
        r->SetTimeout(2.0f);
        r->Send();
        ASSERT_TRUE(Finish(r));
        EXPECT_EQ(r->Result(), c.result) << r->Error();
        if (c.result == Result::Success) {
            EXPECT_EQ(r->Text(), "secure");
        } else {
            EXPECT_FALSE(r->Error().empty());
        }
    }
    engine::net::SetExtraCaFile("");
    // The two rows that succeed on /secret account for the 2.
    EXPECT_GE(secure.RequestCount("/secret"), 2u);
}

TEST_F(HttpThreadTest, TimeOutCountsSilenceNotTotalTime) {
    // Eight pieces 150 ms apart take longer than the time-out in total, but no gap reaches it.
    server.Route("/slow", 200, "aabbccddeeffgghh");
    server.Delay("/slow", 150);
    // The 16 bytes leave in 8 pieces of 2. At 150 ms each that takes about 1.2 s, twice the 0.6 s
    // time-out, while a single gap uses a quarter of it.
    server.Drip("/slow", 2, 150);
    auto r = Fetch("/slow", 0.6f);
    std::vector<float> progress;
    ASSERT_TRUE(test::PumpUntil(
        [&] {
            // The condition is polled between frames, so it doubles as a sampler: a value is
            // stored when it differs from the last one.
            if (progress.empty() || progress.back() != r->DownloadProgress())
                progress.push_back(r->DownloadProgress());
            return r->IsDone();
        },
        4000));
    EXPECT_EQ(r->Result(), Result::Success) << r->Error();
    EXPECT_EQ(r->Text(), "aabbccddeeffgghh");
    // Progress may not step back, and at least one sample must lie strictly between 0 and 1. A
    // request that published progress only at the end would fail the second check.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](float p) { return p > 0 && p < 1; }));
}

// A byte every 100 ms never lets the time-out fire; the deadline ends it all the same.
TEST_F(HttpThreadTest, DeadlineEndsADripThatNeverFallsSilent) {
    server.Route("/drip", 200, std::string(40, 'x'));
    server.Drip("/drip", 1, 100);
    auto r = Request::Get(server.Url("/drip"));
    r->SetTimeout(0.5f);
    // The two limits are independent. The 100 ms gaps stay far below the 0.5 s of allowed silence,
    // so the 0.6 s deadline is what ends the request. The 3000 ms given to the pump is shorter
    // than the whole body, so waiting for the end would fail the test.
    r->SetDeadline(0.6f);
    r->Send();
    ASSERT_TRUE(test::PumpUntil([&] { return r->IsDone(); }, 3000)) << "the body alone takes 4 s";
    EXPECT_EQ(r->Result(), Result::ConnectionError);
    EXPECT_EQ(r->Error(), "Request timeout");
    // Bytes received before the deadline remain counted. At one every 100 ms, a handful of the 40
    // have arrived by 0.6 s.
    EXPECT_GT(r->DownloadedBytes(), 0u);
    EXPECT_THROW(r->SetDeadline(-1), engine::ArgumentOutOfRangeException);
}

TEST_F(HttpThreadTest, CompletionIsPublishedAtFrameStartInCompletionOrder) {
    server.Route("/first", 200, "1");
    server.Route("/second", 200, "2");
    // The request sent first is held back, so completion order differs from sending order and the
    // expected list is "2", "1".
    server.Stall("/first");
    std::vector<std::string> order;
    bool inFrameStart = false;
    bool handlersAtFrameStart = true;
    auto first = Fetch("/first");
    auto second = Fetch("/second");
    for (auto* r : {&first, &second})
        (*r)->Completed += [&](Request& done) {
            order.push_back(done.Text());
            // The flag is only ever narrowed, so one handler call outside a frame or on another
            // thread leaves it false for good.
            handlersAtFrameStart = handlersAtFrameStart && inFrameStart && engine::MainThread::IsCurrent();
        };

    // This waits on the server's side without draining the main-thread queue, so the answer may
    // already be in while the request still has to read as not done.
    ASSERT_TRUE(server.WaitForRequests("/second", 1));
    EXPECT_FALSE(second->IsDone());  // nothing changes between frames
    // Replaces the pump's own step. The flag is true just while Drain runs, which lets a handler
    // tell that it was called from there.
    auto frame = [&] {
        inFrameStart = true;
        engine::MainThread::Drain();
        inFrameStart = false;
    };
    ASSERT_TRUE(test::PumpUntil([&] { return second->IsDone(); }, 2000, frame));
    EXPECT_FALSE(first->IsDone());
    server.Release("/first");
    ASSERT_TRUE(test::PumpUntil([&] { return first->IsDone(); }, 2000, frame));
    EXPECT_EQ(order, (std::vector<std::string>{"2", "1"}));
    EXPECT_TRUE(handlersAtFrameStart);

    int late = 0;
    first->Completed([&](Request&) { ++late; });
    EXPECT_EQ(late, 1);  // already complete: runs at once
}

TEST_F(HttpThreadTest, AbortEndsAtOnceAndTheAnswerIsIgnored) {
    server.Route("/stall", 200, "late");
    server.Stall("/stall");
    auto r = Fetch("/stall", 0);
    int calls = 0;
    r->Completed += [&](Request&) { ++calls; };
    // Abort is meant to hit a running transfer, so the test first waits until the server has the
    // request.
    ASSERT_TRUE(server.WaitForRequests("/stall", 1));

    r->Abort();
    // There is no pumping between Abort and these checks: the request is finished and its handler
    // has run by the time Abort returns.
    EXPECT_TRUE(r->IsDone());
    EXPECT_EQ(r->Result(), Result::ConnectionError);
    EXPECT_EQ(r->Error(), "Request aborted");
    EXPECT_EQ(calls, 1);

    server.Release("/stall");
    auto probe = Fetch("/stall");  // a later request proves the worker moved on
    ASSERT_TRUE(Finish(probe));
    // The held answer has been released by now. It must not call the handler a second time,
    // replace the error or fill in a body.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(r->Error(), "Request aborted");
    EXPECT_TRUE(r->Data().empty());
}

TEST_F(HttpThreadTest, DisposeAndShutdownStopRunningRequestsWithoutHandlers) {
    server.Route("/stall", 200, "late");
    server.Stall("/stall");
    int calls = 0;
    auto disposed = Fetch("/stall", 0);
    auto alive = Fetch("/stall", 0);
    disposed->Completed += [&](Request&) { ++calls; };
    alive->Completed += [&](Request&) { ++calls; };
    ASSERT_TRUE(server.WaitForRequests("/stall", 2));

    disposed->Dispose();
    // Unlike Abort, Shutdown completes the running request without calling its handlers. Code that
    // waits for Completed hears nothing when the network goes down.
    engine::net::Shutdown();  // what the runtime does at teardown
    EXPECT_TRUE(alive->IsDone());
    EXPECT_EQ(alive->Error(), "Request aborted");
    // Draining afterwards shows that no handler call was left in the queue either.
    engine::MainThread::Drain();
    EXPECT_EQ(calls, 0);
    // A request can be sent once; another Send throws, even after it was aborted.
    EXPECT_THROW(alive->Send(), engine::InvalidOperationException);

    server.Release("/stall");
    auto after = Fetch("/stall");  // the worker starts again
    ASSERT_TRUE(Finish(after));
    EXPECT_EQ(after->Text(), "late");
}

// What a body sink saw, filled on the network worker.
struct SinkLog {
    // The worker writes the fields through the sink while the test thread reads them, so both
    // sides take this lock.
    std::mutex lock;
    std::string bytes;
    int calls = 0;
    int refuseCall = -1;  // the call that returns false; -1: none
    int callsAfterRefusal = 0;

    // The returned function holds a pointer to this log, so the log has to outlive the transfer.
    // The tests declare it before the request for that reason.
    std::function<bool(const std::uint8_t*, std::size_t)> Sink() {
        return [this](const std::uint8_t* data, std::size_t size) {
            std::lock_guard guard(lock);
            // The number of the current call is the value of calls before it is raised. With
            // refuseCall 0, the first call compares 0 == 0 and refuses; a second would find 1 > 0
            // and count as a call after refusal. Refused bytes are not stored, so bytes holds
            // exactly what was accepted.
            if (refuseCall >= 0 && calls > refuseCall) ++callsAfterRefusal;
            if (calls++ == refuseCall) return false;
            bytes.append(reinterpret_cast<const char*>(data), size);
            return true;
        };
    }
    std::size_t Size() {
        std::lock_guard guard(lock);
        return bytes.size();
    }
};

TEST_F(HttpThreadTest, BodySinkGetsTheWholeBodyAndNothingAfterRefusing) {
    // At 3 MiB the body needs several pieces, which the row refusing call 2 depends on. A byte
    // follows from its position: byte 1 is 7919 >> 5 = 247, and byte 2 is 15838 >> 5 = 494, stored
    // as 494 - 256 = 238.
    std::string big(3u << 20, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 7919u) >> 5);
    server.Route("/big", 200, big);
    server.Route("/small", 200, "tiny body");
    struct Case {
        const char* name;
        const char* path;
        int refuseCall;
        Result result;
    };
    const Case cases[] = {
        {"whole body", "/big", -1, Result::Success},
        {"refuses the first piece", "/big", 0, Result::ConnectionError},
        {"refuses a later piece", "/big", 2, Result::ConnectionError},
        {"refuses the only piece", "/small", 0, Result::ConnectionError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SinkLog log;
        log.refuseCall = c.refuseCall;
        auto r = Request::Get(server.Url(c.path));
        r->SetTimeout(2.0f);
        r->SetBodySink(log.Sink());
        r->Send();
        ASSERT_TRUE(Finish(r));
        EXPECT_EQ(r->Result(), c.result) << r->Error();
        // With a sink set, the body is not kept in the request, not even on success.
        EXPECT_TRUE(r->Data().empty());
        // From here on the fields are read directly. Calling log.Size() would lock the same
        // non-recursive mutex a second time.
        std::lock_guard guard(log.lock);
        EXPECT_EQ(r->DownloadedBytes(), log.bytes.size()) << "only what the sink took counts";
        if (c.result == Result::Success) {
            // Comparing inside EXPECT_TRUE keeps megabytes of body out of the failure message.
            EXPECT_TRUE(log.bytes == big) << log.bytes.size() << " bytes";
        } else {
            EXPECT_FALSE(r->Error().empty());
            // Calls are numbered from 0, so refusing call 2 means three calls in total.
            EXPECT_EQ(log.calls, c.refuseCall + 1);
            EXPECT_EQ(log.callsAfterRefusal, 0);
        }
    }
}

// A slow body reaches the sink as it arrives, not held back until the end.
TEST_F(HttpThreadTest, DrippedBodyReachesTheSinkBeforeTheEnd) {
    server.Route("/slow", 200, std::string(4000, 's'));
    server.Drip("/slow", 1000, 150);
    SinkLog log;
    auto r = Request::Get(server.Url("/slow"));
    r->SetTimeout(2.0f);
    r->SetBodySink(log.Sink());
    r->Send();
    // DownloadedBytes already moves during the transfer. Testing IsDone as well ends the wait
    // early if the request fails before its first byte.
    ASSERT_TRUE(test::PumpUntil([&] { return r->DownloadedBytes() > 0 || r->IsDone(); }));
    EXPECT_FALSE(r->IsDone());
    // The worker may have passed on another piece since the condition was checked, so this is a
    // lower bound. The body comes in four pieces of 1000.
    EXPECT_GE(log.Size(), 1000u);
    EXPECT_LT(r->DownloadProgress(), 1.0f);
    ASSERT_TRUE(Finish(r));
    EXPECT_EQ(r->Result(), Result::Success) << r->Error();
    EXPECT_EQ(log.Size(), 4000u);
    EXPECT_EQ(r->DownloadedBytes(), 4000u);
}

TEST_F(HttpThreadTest, TextReplacesInvalidUtf8) {
    // A sequence that is merely cut off, such as E2 82, becomes one replacement character. Bytes
    // that can never form a character are replaced one by one: two for C0 AF, three for ED A0 80.
    // The split literals keep the letter b out of the hex escape before it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ok ▶ текст", "ok ▶ текст"},
        {"a\xFF"
         "b",
         "a\uFFFD"
         "b"},
        {"cut \xD0", "cut \uFFFD"},
        {"\xE2\x82", "\uFFFD"},
        {"\xC0\xAF", "\uFFFD\uFFFD"},            // overlong
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // surrogate
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    };
    std::vector<std::shared_ptr<Request>> requests;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        server.Route("/t" + std::to_string(i), 200, cases[i].first);
        requests.push_back(Fetch("/t" + std::to_string(i)));
    }
    ASSERT_TRUE(test::PumpUntil(
        [&] { return std::all_of(requests.begin(), requests.end(), [](auto& r) { return r->IsDone(); }); }));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(requests[i]->Text(), cases[i].second) << i;
        // Replacement affects the text alone; Data still returns the bytes as they were sent.
        EXPECT_EQ(std::string(requests[i]->Data().begin(), requests[i]->Data().end()), cases[i].first);
    }
}

TEST(HttpRequest, RejectsHeaderInjection) {
    auto r = Request::Get("http://127.0.0.1:1/");
    // A line break inside a value or name would start a header line of its own in the request, so
    // the setter throws before anything is sent. The request here never is.
    EXPECT_THROW(r->SetRequestHeader("X-A", "v\r\nX-Evil: 1"), engine::ArgumentException);
    EXPECT_THROW(r->SetRequestHeader("X-A\n", "v"), engine::ArgumentException);
    EXPECT_THROW(r->SetRequestHeader("", "v"), engine::ArgumentException);
}

TEST(Uri, ParsesAbsoluteAddresses) {
    struct Case {
        std::string text;
        bool absolute;
        std::string scheme, host;
        int port;
        std::string path;
        bool wellFormed;
    };
    // Being absolute and being well formed are separate answers: a raw space, a bad escape or a
    // non-ASCII letter still parses, with wellFormed false. The host is lowered, the path excludes
    // query and fragment, an http address without a path gets "/", and the port is -1 when none is
    // written. Port 99999 fails because ports end at 65535.
    const std::vector<Case> cases = {
        {"https://Cdn.Example.org:8443/a/b.bundle?v=1#x", true, "https", "cdn.example.org", 8443,
         "/a/b.bundle", true},
        {"http://127.0.0.1", true, "http", "127.0.0.1", -1, "/", true},
        {"http://[::1]:80/x", true, "http", "[::1]", 80, "/x", true},
        {"file:///tmp/a.bundle", true, "file", "", -1, "/tmp/a.bundle", true},
        {"mailto:someone@example.org", true, "mailto", "", -1, "someone@example.org", true},
        {"https://host/with space", true, "https", "host", -1, "/with space", false},
        {"https://host/%zz", true, "https", "host", -1, "/%zz", false},
        {"https://host/ünï", true, "https", "host", -1, "/ünï", false},
        {"https:///nohost", false, "", "", 0, "", false},
        {"http:relative", false, "", "", 0, "", false},
        {"/local/path/file.bundle", false, "", "", 0, "", false},
        {"relative/file", false, "", "", 0, "", false},
        {"1http://x", false, "", "", 0, "", false},
        {"http://host:99999/", false, "", "", 0, "", false},
        {"http://host\n/", false, "", "", 0, "", false},
        {"", false, "", "", 0, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        engine::Uri uri;
        ASSERT_EQ(engine::Uri::TryCreateAbsolute(c.text, uri), c.absolute);
        // For a rejected address the remaining columns are not compared.
        if (!c.absolute) continue;
        EXPECT_EQ(uri.Scheme(), c.scheme);
        EXPECT_EQ(uri.Host(), c.host);
        EXPECT_EQ(uri.Port(), c.port);
        EXPECT_EQ(uri.AbsolutePath(), c.path);
        EXPECT_EQ(uri.IsWellFormed(), c.wellFormed);
    }
}

TEST(Reachability, SetValueWinsUntilCleared) {
    using engine::net::NetworkReachability;
    engine::net::SetReachability(NetworkReachability::Carrier);
    EXPECT_EQ(engine::net::Reachability(), NetworkReachability::Carrier);
    // None is a value like the others, not a way to clear the override.
    engine::net::SetReachability(NetworkReachability::None);
    EXPECT_EQ(engine::net::Reachability(), NetworkReachability::None);
    engine::net::ClearReachability();
    EXPECT_NE(engine::net::Reachability(),
              NetworkReachability::Carrier);  // the desktop never reports a carrier
}

}  // namespace
