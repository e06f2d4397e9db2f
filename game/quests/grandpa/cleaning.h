#pragma once
// GrandPa wipes the paint blots off the room with a rag, through the
// scene's erase mask; a dotted circle blinks over the first blot left when
// the finger rests.
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/routine/routine.h"
#include "framework/audio/playing_sound.h"
#include "game/frame/mission_base.h"

namespace engine {
class SpriteRenderer;
class Transform;
}  // namespace engine
class Locker;

class GranddadMissionCleaning : public MissionBase {
public:
    void Mission() override;
    // Wired to the erase event of the scene's mask while the player wipes.
    void CleaningProcess();
    bool CanMove() const { return m_CanMove; }

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

    std::vector<engine::Ref<engine::SpriteRenderer>> m_SpritesBlot;
    std::vector<engine::Color> m_ColorsBlot;
    engine::Ref<engine::Transform> m_Rag;
    std::vector<engine::Ref<Locker>> m_Lockers;
    engine::Ref<engine::SpriteRenderer> m_DottedLineCircle;
    float m_TimeDelayForHelp = 6;
    bool m_CanMove = false;
    Zell::Audio::PlayingSoundPtr m_CleaningSound;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void CompleteCleaning();
    engine::Routine Helper();
};
