// The dressing room's rooms: the arrows wrap around both ends with exactly
// one room shown, and the start picks a room that it then shows alone.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/scene_object.h"
#include "game/dreams/family/dressing_room.h"
#include "tests/support/engine_test.h"

namespace {

using Dreams::Mother::Dressing;
using DressingRoomsTest = test::EngineTest;

TEST_F(DressingRoomsTest, ArrowsWrapAroundBothEndsShowingOneRoom) {
    Dressing::RoomSettings rooms;
    for (int i = 0; i < 3; ++i) rooms.Rooms.push_back(engine::SceneObject::Create("Room" + std::to_string(i)));
    auto shown = [&] {
        std::vector<int> on;
        for (int i = 0; i < 3; ++i)
            if (rooms.Rooms[i]->ActiveSelf()) on.push_back(i);
        return on;
    };
    rooms.SelectRandomRoom();
    EXPECT_EQ(shown(), std::vector<int>{rooms.m_RoomIndex});
    rooms.m_RoomIndex = 0;
    struct Case {
        int dir, index;
    };
    for (const Case& c : std::vector<Case>{{-1, 2}, {-1, 1}, {-1, 0}, {+1, 1}, {+1, 2}, {+1, 0}, {-1, 2}}) {
        rooms.NextRoom(c.dir);
        EXPECT_EQ(rooms.m_RoomIndex, c.index);
        EXPECT_EQ(shown(), std::vector<int>{c.index});
    }
    Dressing::RoomSettings none;
    none.NextRoom(1);
    none.SelectRandomRoom();
    EXPECT_EQ(none.m_RoomIndex, 0) << "no rooms, nothing to cycle";
}

}  // namespace
