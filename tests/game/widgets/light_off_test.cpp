// The room light from its shipped template: dimming ends in one light-off record.
#include <gtest/gtest.h>

#include "engine/data/instantiate.h"
#include "engine/resources/assets.h"
#include "engine/resources/resources.h"
#include "engine/ui/image.h"
#include "game/frame/event_aggregator.h"
#include "game/frame/events_container.h"
#include "game/widgets/small_widgets.h"
#include "tests/support/engine_test.h"

namespace {

// Dims the lamp from its shipped template and follows the alpha of its image against the number of
// light-off records sent. The listener is registered under the test object's address, so TearDown
// removes it before that object goes away.
class LightOffTest : public test::EngineTest {
protected:
    void TearDown() override {
        EventAggregator::RemoveListener<EventsContainer::OnLightOff>(this);
        EngineTest::TearDown();
    }
};

TEST_F(LightOffTest, DisableLightDimsToSixtyPercentInOneSecondThenAnnouncesOnce) {
    // Set before loading, so that errors while the template is read and built count too.
    log().ExpectNoErrors();
    auto prototype = engine::Resources::Load<engine::Template>("LampLightControl");
    ASSERT_TRUE(prototype);
    engine::Instantiate(*prototype);
    ASSERT_TRUE(LampLightControl::instance);
    auto light = LampLightControl::instance->m_Light;
    ASSERT_TRUE(light);
    EXPECT_FALSE(light->RaycastTarget()) << "the dark room must not swallow taps";
    EXPECT_FLOAT_EQ(light->Color().a, 0);

    int off = 0;
    EventAggregator::AddListener<EventsContainer::OnLightOff>(this,
                                                             [&](const EventsContainer::OnLightOff&) { ++off; });
    LampLightControl::instance->DisableLight();
    // The two runs stop at 0.9 s and 1.05 s, on either side of the one-second dim.
    RunFor(0.9f);
    EXPECT_EQ(off, 0);
    EXPECT_LT(light->Color().a, 0.6f);
    RunFor(0.15f);
    EXPECT_FLOAT_EQ(light->Color().a, 0.6f);
    EXPECT_EQ(off, 1);
    // Extra time in which a repeated record would show up.
    RunFor(2);
    EXPECT_EQ(off, 1);
}

}  // namespace
