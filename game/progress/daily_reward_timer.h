#pragma once
// The dial that counts down to the next daily gift: the share of a 24-hour
// day that has passed towards the next-claim time.
#include "engine/core/component.h"
#include "engine/events/action.h"
#include "engine/time/date_time.h"

namespace engine {
class Transform;
namespace ui {
class Image;
}
}  // namespace engine

namespace DailyReward {

class DailyRewardTimer : public engine::Behaviour {
public:
    void SetParams(const engine::DateTime& claimDate, const engine::DateTime& expirationDate);
    bool IsActive() const { return m_IsActive; }
    float Amount() const { return m_Amount; }

    void Fields(engine::FieldVisitor& v) override;
    void Update() override;

    engine::Ref<engine::ui::Image> m_FillImage;
    engine::Ref<engine::Transform> m_Arrow;
    float m_Amount = 0;
    engine::DateTime m_ClaimDate;
    engine::DateTime m_ExpirationDate;
    bool m_IsActive = false;
    engine::Event<> OnTimerComplete;
};

}  // namespace DailyReward
