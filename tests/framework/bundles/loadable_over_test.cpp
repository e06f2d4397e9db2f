/*
 * Wraps a bundle's asynchronous load of its text assets as loading work and follows it from
 * pending to done, then does the same with a null request.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/base/exceptions.h"
#include "engine/bundles/bundle.h"
#include "engine/resources/assets.h"
#include "framework/scenes/loadable.h"
#include "tests/framework/core/runtime_fixture.h"
#include "tests/support/bundle_maker.h"

namespace {

class LoadableOverTest : public zelltest::RuntimeTest {};

TEST_F(LoadableOverTest, AnAssetLoadOfABundleIsLoadingWork) {
    Start();
    auto bundle =
        engine::bundles::Bundle::LoadFromMemory(test::MakeBundle("b", {{"hello", "text", "h.txt", "hi"}}));
    ASSERT_TRUE(bundle);
    auto request = bundle->LoadAllAssetsAsync<engine::TextAsset>();
    auto loadable = Zell::LoadableAsyncOperation::Over(request);
    EXPECT_FALSE(loadable->isDone());
    EXPECT_EQ(loadable->progress(), 0.0f);
    // While the request is pending, registering a completion callback on the wrapper throws, so
    // code that holds one has to poll isDone() instead.
    EXPECT_THROW(loadable->OnComplete([](engine::AsyncOperation*) {}), engine::InvalidOperationException);
    request.reset();  // the loadable keeps it
    StepFrames(2);
    EXPECT_TRUE(loadable->isDone());
    EXPECT_EQ(loadable->progress(), 1.0f);

    // A null request counts as finished work: a caller that waits on it is not held up.
    auto none = Zell::LoadableAsyncOperation::Over(
        std::shared_ptr<engine::bundles::AssetsRequest<engine::TextAsset>>());
    EXPECT_TRUE(none->isDone());
}

}  // namespace
