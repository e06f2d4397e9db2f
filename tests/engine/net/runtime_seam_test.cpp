/*
 * Checks requests inside a full engine runtime: its frames publish finished results, and
 * destroying it aborts what still runs without calling handlers.
 */
#include <gtest/gtest.h>

#include "engine/net/http_request.h"
#include "engine/net/reachability.h"
#include "tests/support/engine_test.h"
#include "tests/support/http_server.h"

namespace {

using engine::http::Request;

class NetRuntimeThreadTest : public test::EngineTest {
protected:
    void Configure(engine::RuntimeOptions& o) override {
        // The desktop does not report Carrier by itself, so reading it back proves that the option
        // was applied.
        o.reachability = engine::net::NetworkReachability::Carrier;
    }
    test::HttpServer server;
};

TEST_F(NetRuntimeThreadTest, FramesPublishResultsAndTeardownAbortsTheRest) {
    EXPECT_EQ(engine::net::Reachability(), engine::net::NetworkReachability::Carrier);

    server.Route("/ok", 200, "fine");
    server.Route("/stall", 200, "late");
    server.Stall("/stall");
    auto done = Request::Get(server.Url("/ok"));
    auto stalled = Request::Get(server.Url("/stall"));
    int handlers = 0;
    stalled->Completed += [&](Request&) { ++handlers; };
    done->Send();
    stalled->Send();
    // Waiting runs real engine frames through Step, so the result must be published by the frame
    // itself.
    ASSERT_TRUE(test::PumpUntil([&] { return done->IsDone(); }, 2000, [&] { Step(); }));
    EXPECT_EQ(done->Text(), "fine");
    ASSERT_TRUE(server.WaitForRequests("/stall", 1));

    DestroyRuntime();
    EXPECT_TRUE(stalled->IsDone());
    EXPECT_EQ(stalled->Error(), "Request aborted");
    EXPECT_EQ(handlers, 0);
}

}  // namespace
