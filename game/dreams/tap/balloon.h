#pragma once
// Tibby's balloon dream: balloons rise from random points of a rectangle;
// their colour tells the taps still needed, a tap jolts them aside, the last
// one pops them for a point, and clouds drift across dropping more balloons.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"
#include "game/dreams/tap/tap_game.h"

namespace engine {
class ParticleSystem;
class Transform;
}  // namespace engine
class SVGColor;

namespace Dreams::Tap {

class BalloonTapItem : public TapItem {
public:
    using SpawnSettings = FloaterSpawnSettings;
    struct Skin {
        engine::Color BalloonColor{1, 1, 1, 1};
        engine::Color PatternColor{1, 1, 1, 1};
        engine::Ref<SVGColor> Pattern;
        void Fields(engine::FieldVisitor& v);
    };

    bool Active() const { return m_Active; }
    void SetNumberOfTaps(int n) override;
    // The look of a balloon needing that many taps (clamped to the skins there are).
    void SetSkin(int tapsLeft);
    // Out of the pool: grows, then rises to the top and pops there. A maxScale
    // of 0 draws the size from MinMaxScale, else up to maxScale.
    void Spawn(float maxScale);
    void OnTap(int tapsLeft) override;
    void Explosion();
    // The skin shown, or -1 before the first.
    int SkinIndex() const { return m_SkinIndex; }

    void Fields(engine::FieldVisitor& v) override;

    SpawnSettings m_SpawnSettings;
    engine::Ref<engine::ParticleSystem> m_ExplosionParticle;
    engine::Ref<SVGColor> m_SvgColorBalloon;
    std::vector<engine::Color> m_Colors;
    std::vector<Skin> m_Skins;
    std::vector<std::string> m_Sounds = {"pop0"};
    engine::tween::Sequence m_FlySequence;

private:
    // The rise from `start` to the world height, then the pop.
    void Rise(engine::tween::Sequence& flight, engine::Vector3 start, float duration);

    bool m_Active = false;
    int m_SkinIndex = -1;
};

class Cloud : public engine::Behaviour {
public:
    bool Active() const { return m_Active; }
    // Back to where it was made, then along its points in 20 s, dropping a
    // free balloon of the list at the first two.
    void Fly(const std::vector<engine::Ref<BalloonTapItem>>& balloons);

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    bool m_Active = false;
    engine::Ref<engine::Transform> m_BalloonSpawnPoint;
    std::vector<engine::Ref<engine::Transform>> m_TargetPoints;
    engine::Vector3 m_InitialPosition{};

private:
    void DropBalloon(const std::vector<engine::Ref<BalloonTapItem>>& balloons);
    engine::tween::Tween m_Flight;
};

class BalloonController : public engine::Behaviour {
public:
    void CreatePool();
    // The first free balloon, placed in the rectangle; none free: the spawn is lost.
    void SpawnBalloon(int level, bool dropTimer);
    // A cloud that is not flying, picked at random, starts a flight.
    void EnableCloud();
    const std::vector<engine::Ref<BalloonTapItem>>& Pool() const { return m_Pool; }

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<BalloonTapItem> m_BalloonTemplate;
    int m_PoolNumber = 20;
    engine::Ref<engine::Transform> m_LeftTopCorner;
    engine::Ref<engine::Transform> m_RightBotCorner;
    std::vector<engine::Ref<Cloud>> m_Clouds;
    std::vector<engine::Ref<BalloonTapItem>> m_Pool;
};

class TapBalloon : public SpawningTapGame {
public:
    void Mission() override;
    void ItemClickHandler(TapItem& item) override;
    void MissionComplete() override;

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<BalloonController> m_BalloonController;

protected:
    void SpawnItem(int k, bool dropTimer) override;
    void AfterSpawnTick() override;
};

}  // namespace Dreams::Tap
