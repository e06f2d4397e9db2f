// The swing-off pieces: their flight to their side, the way they turn, the
// fade, and their return when shown again, also in mid-flight.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/sprite_renderer.h"
#include "game/dreams/tap/swing_off.h"
#include "tests/game/components/fixture.h"

namespace {

using Dreams::Tap::Clothespin;
using Dreams::Tap::Leaf;
using Dreams::Tap::SwingOffPiece;

// Flies single pieces off a bare item and samples position, scale, turn and opacity at set moments
// of the flight. Piece builds them at a fixed place under a shared parent, Click detaches and
// launches them, and at the end of the flight, or when shown again, they return to that parent.
// The moments matter: the pop lies at about 0.2 seconds, the turn is read at 0.45, and by 0.95 the
// flight is over.
class SwingOffTest : public comptest::RoomTest {
protected:
    template <class T>
    T& Piece(int direction, engine::Vector3 localScale = {1, 1, 1}) {
        // The parent is made on the first call and shared by later pieces. It stands away from the
        // origin, so a mix-up of local and world positions would show.
        if (!item) {
            item = engine::SceneObject::Create("Fruit");
            item->GetTransform().SetPosition({2, 3, 0});
        }
        auto o = engine::SceneObject::Create("Piece");
        o->GetTransform().SetParent(&item->GetTransform(), false);
        o->GetTransform().SetLocalPosition({0.5f, 0.25f, 0});
        o->GetTransform().SetLocalScale(localScale);
        auto sprite = o->AddComponent<engine::SpriteRenderer>();
        // The object is inactive while the piece is added, so its direction and renderer are set
        // before it is first shown.
        o->SetActive(false);
        auto piece = o->AddComponent<T>();
        piece->m_Direction = direction;
        piece->m_SpriteRenderer = sprite;
        o->SetActive(true);
        return *piece;
    }
    static float Alpha(SwingOffPiece& p) { return p.m_SpriteRenderer->Color().a; }
    // The turn in degrees, -180..180.
    static float Turn(SwingOffPiece& p) {
        // fmod keeps the sign and leaves a value between -360 and 360, which the two lines below
        // fold: 270 becomes -90 and -200 becomes 160. Past half a turn the sign therefore flips,
        // so the direction can only be read early.
        float z = std::fmod(p.GetTransform().EulerAngles().z, 360.0f);
        if (z > 180) z -= 360;
        if (z < -180) z += 360;
        return z;
    }
    engine::Ref<engine::SceneObject> item;
};

TEST_F(SwingOffTest, APieceFliesOneUpAndToItsSideTurningItsWayAndFades) {
    StartIn();
    const struct {
        int direction;
        float turnSign;  // -360 x direction: right turns clockwise
    } cases[] = {{1, -1}, {-1, 1}};
    for (const auto& c : cases) {
        auto& p = Piece<Leaf>(c.direction);
        // The world position is taken before the click, since the flight is measured from there:
        // direction 1 must end at x + 1 and y + 1.
        const engine::Vector3 at = p.GetTransform().Position();
        p.Click();
        EXPECT_TRUE(p.Clicked());
        EXPECT_EQ(p.GetTransform().Parent(), nullptr) << "it leaves its item for the flight";
        RunFor(0.2f);
        EXPECT_NEAR(p.GetTransform().LocalScale().x, 1.4f, 0.05f) << "it pops first";
        RunFor(0.2f + 0.05f);  // early in the turn, well short of half a turn
        // Multiplying by the expected sign lets one check serve both sides: a turn of -40 with
        // sign -1 gives 40.
        EXPECT_GT(Turn(p) * c.turnSign, 10) << c.direction;
        EXPECT_LT(Alpha(p), 1);
        RunFor(0.5f);
        const engine::Vector3 end = p.GetTransform().Position();
        EXPECT_NEAR(end.x, at.x + c.direction, 1e-3f) << c.direction;
        EXPECT_NEAR(end.y, at.y + 1, 1e-3f) << c.direction;
        EXPECT_NEAR(p.GetTransform().LocalScale().x, 0.5f, 1e-3f);
        EXPECT_NEAR(Alpha(p), 0, 1e-3f) << "gone";
        EXPECT_EQ(p.GetTransform().Parent(), &item->GetTransform()) << "back under its item, unseen";
        EXPECT_EQ(p.m_ClickLocalPosition, (engine::Vector2{static_cast<float>(c.direction), 1}));
    }
}

TEST_F(SwingOffTest, AMirroredPieceStaysMirroredInFlight) {
    StartIn();
    auto& p = Piece<Clothespin>(1, {-1, 1, 1});
    p.Click();
    RunFor(0.3f);
    // The pop must scale the piece's own size. Setting a plain positive scale would flip a
    // mirrored piece over as it starts.
    EXPECT_LT(p.GetTransform().LocalScale().x, 0);
    EXPECT_GT(p.GetTransform().LocalScale().y, 0);
}

// Both kinds: a piece shown again mid-flight is back at once and stays there.
TEST_F(SwingOffTest, APieceShownAgainMidFlightIsBackInPlaceAndOpaque) {
    StartIn();
    SwingOffPiece* pieces[] = {&Piece<Leaf>(1), &Piece<Clothespin>(-1)};
    for (auto* p : pieces) {
        p->Click();
        RunFor(0.5f);
        // Hiding and showing in the middle of the flight is how a reused item gets its pieces
        // back, so it must undo parent, place, scale, turn and fade together.
        p->GetSceneObject().SetActive(false);
        p->GetSceneObject().SetActive(true);
        // The first pass checks the reset at once. The second comes 0.6 seconds later, when a
        // flight still running in the background would have moved or faded the piece.
        for (int frame = 0; frame < 2; ++frame) {
            EXPECT_FALSE(p->Clicked());
            EXPECT_EQ(p->GetTransform().Parent(), &item->GetTransform());
            EXPECT_EQ(p->GetTransform().LocalPosition(), (engine::Vector3{0.5f, 0.25f, 0}));
            EXPECT_EQ(p->GetTransform().LocalScale(), (engine::Vector3{1, 1, 1}));
            EXPECT_NEAR(Turn(*p), 0, 1e-3f);
            EXPECT_EQ(Alpha(*p), 1);
            RunFor(0.6f);  // past the end of the killed flight
        }
    }
}

}  // namespace
