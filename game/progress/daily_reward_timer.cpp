/*
 * Turns the time left until the expiration date into a fill share, shown by the image and the
 * arrow on each update. SetParams arms it, and it disarms itself when the date is reached, raising
 * OnTimerComplete once per arming.
 */
#include "game/progress/daily_reward_timer.h"

#include "engine/core/component_registry.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/math/quat.h"
#include "engine/time/time_span.h"
#include "engine/ui/image.h"

ENGINE_COMPONENT(DailyReward::DailyRewardTimer, "DailyReward::DailyRewardTimer");

namespace DailyReward {

void DailyRewardTimer::Fields(engine::FieldVisitor& v) {
    v("m_FillImage", m_FillImage);
    v("m_Arrow", m_Arrow);
}

void DailyRewardTimer::SetParams(const engine::DateTime& claimDate, const engine::DateTime& expirationDate) {
    m_ClaimDate = claimDate;
    m_ExpirationDate = expirationDate;
    m_IsActive = true;
}

void DailyRewardTimer::Update() {
    if (!m_IsActive) return;
    const engine::DateTime now = engine::DateTime::Now();
    const double hours = (m_ExpirationDate - now).TotalHours();
    // With 6 hours left this is 1 - 6/24 = 0.75, which puts the arrow at -270 degrees.
    const float fill = static_cast<float>(1 - hours / 24);
    m_Amount = fill;
    if (m_Arrow) m_Arrow->SetLocalRotation(engine::Quat::Euler(0, 0, -360 * fill));
    // Beyond 24 hours (a clock set back) the fill is negative and the dial shows empty.
    if (m_FillImage) m_FillImage->SetFillAmount(fill);
    if (fill < 1) return;
    // Cleared before the event, so a listener that calls SetParams leaves the timer armed again.
    m_IsActive = false;
    OnTimerComplete.Invoke();
}

}  // namespace DailyReward
