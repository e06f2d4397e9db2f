// GrandMa's shipped necklace dream played headless from her bedroom: every
// bead of the panel tapped onto the rope, the necklace photographed into the
// book as a content-book picture, the panel and the way back.
#include <gtest/gtest.h>

#include "engine/formats/base64.h"
#include <nlohmann/json.hpp>
#include "game/dreams/family/necklace.h"
#include "game/frame/mission_controller.h"
#include "tests/game/dreams/family/family_fixture.h"

namespace {

using Dreams::GrandMa::CollectNecklace;
using NecklaceDreamTest = familytest::FamilyDreamTest;

TEST_F(NecklaceDreamTest, FromGrandMasBedroomTheBeadsMakeANecklaceWhosePhotoJoinsTheBook) {
    EnterFromSleep(Zell::Scenes::GrandmaSleep, "/Canvas/Dreams/Dream0/Button", "GrandMaNecklace");
    auto step = MissionController::Instance->GetMission<CollectNecklace>();
    ASSERT_TRUE(step);
    RunFor(1.5f);
    for (auto& item : step->ScrollItems()) TapUi(item->GetSceneObject());
    ASSERT_TRUE(step->Completing()) << "every bead threaded";
    ASSERT_TRUE(RunUntil([] { return CongratulationsShown(); }, 20));
    EXPECT_EQ(SavedInt("ContentBookGrandMaNecklaceitem_1"), 1);
    EXPECT_EQ(SavedInt("GrandMaNecklacePhoto"), 1);
    const std::string record = SavedString("GrandMaNecklaceitem_1Json");
    const auto json = nlohmann::json::parse(record, nullptr, false);
    ASSERT_TRUE(json.is_object()) << record.substr(0, 80);
    const auto bytes = engine::base64::Decode(json.value("m_Base64", std::string()));
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes[1], 'P') << "a PNG picture";
    RunFor(2);
    TapUi(Find("/CongratulationsPanel/Panel/Button"));
    EXPECT_TRUE(ReachScene("GrandmaSleep", 5));
}

}  // namespace
