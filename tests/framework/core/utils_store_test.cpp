/*
 * Checks the helpers that keep values in the key-value store: time stamps with an elapsed-time
 * test, and a generated id. The clock is frozen and moved by hand, so the boundary of a delay can
 * be tested to a single tick. Values are also written to the store directly, to show how stamps
 * that were not made by the helper are read.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/store/key_value_store.h"
#include "engine/time/clock.h"
#include "framework/core/utils.h"
#include "tests/framework/core/runtime_fixture.h"

namespace Utils = Zell::Utils;

namespace {

class UtilsStoreTest : public zelltest::RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        Start();
        clock().SetZone(engine::TimeSpan(3, 0, 0));
        // With a frozen clock, Now still returns the same moment when the stored stamp is compared
        // with it.
        clock().Freeze(true);
    }
};

TEST_F(UtilsStoreTest, TimeStampsAndTheDayDelay) {
    // Nothing is stored under the key yet, so the answer is the third argument, which is true when
    // left out.
    EXPECT_TRUE(Utils::HasTimePassed("k", 1));
    EXPECT_FALSE(Utils::HasTimePassed("k", 1, false));

    Utils::SetCurrentTimeToPref("k");
    const std::string stored = engine::Store().GetString("k");
    EXPECT_EQ(stored, std::to_string(engine::DateTime::Now().ToBinary()));
    EXPECT_EQ(stored[0], '-');  // a local time stamp reads as a negative number

    EXPECT_FALSE(Utils::HasTimePassed("k", 1));
    // The delay is one day. This brings the clock one second short of it, the next advance lands
    // exactly on it, and one further tick passes it.
    clock().Advance(engine::TimeSpan(23, 59, 59));
    EXPECT_FALSE(Utils::HasTimePassed("k", 1));
    clock().Advance(engine::TimeSpan(0, 0, 1));
    EXPECT_FALSE(Utils::HasTimePassed("k", 1));  // strictly later only
    clock().Advance(engine::TimeSpan::FromTicks(1));
    EXPECT_TRUE(Utils::HasTimePassed("k", 1));
}

TEST_F(UtilsStoreTest, UnreadableStampsGiveTheDefault) {
    // The rows include letters, trailing text, a fraction and a number too large for 64 bits. None
    // is accepted in part: "12x" is not read as 12.
    for (const char* text : {"", "abc", "12x", "1.5", "99999999999999999999"}) {
        engine::Store().SetString("k", text);
        EXPECT_TRUE(Utils::HasTimePassed("k", 1, true)) << text;
        EXPECT_FALSE(Utils::HasTimePassed("k", 1, false)) << text;
    }
}

TEST_F(UtilsStoreTest, KnownStampDecodes) {
    // 2024-01-01 00:00 UTC as a local stamp.
    engine::Store().SetString("k", "-8584975396854775808");
    // The clock is set to the very instant of the stamp, although the zone is three hours ahead.
    // With a zero delay, equal times do not count as passed, but one tick more does.
    clock().SetUtc(engine::DateTime(2024, 1, 1, 0, 0, 0, engine::DateTimeKind::Utc));
    EXPECT_FALSE(Utils::HasTimePassed("k", engine::TimeSpan::Zero()));
    clock().Advance(engine::TimeSpan::FromTicks(1));
    EXPECT_TRUE(Utils::HasTimePassed("k", engine::TimeSpan::Zero()));
}

TEST_F(UtilsStoreTest, UidIsMadeOnceAndKept) {
    const std::string uid = Utils::GetUID();
    ASSERT_EQ(uid.size(), 36u);
    for (size_t i = 0; i < uid.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(uid[i], '-');
        else
            EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(uid[i])) && !std::isupper(uid[i])) << uid;
    }
    // The second call finds the id in the store and returns it instead of making another.
    EXPECT_EQ(Utils::GetUID(), uid);
    EXPECT_EQ(engine::Store().GetString("UID"), uid);
    // Saved once, at the next frame, so a restart reads the same id.
    EXPECT_EQ(store->Saved().count("UID"), 0u);
    Step();
    ASSERT_EQ(store->Saved().count("UID"), 1u);
    EXPECT_EQ(store->Saved().at("UID").s, uid);
}

}  // namespace
