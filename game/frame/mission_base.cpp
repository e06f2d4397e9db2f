/*
 * Shows, runs and ends one step, and swaps its helper routine by stopping the old handle before
 * starting the new one.
 */
#include "game/frame/mission_base.h"

#include "engine/core/scene_object.h"
#include "framework/audio/playing_sound.h"

void MissionBase::EnableMission() {
    GetSceneObject().SetActive(true);
    Mission();
}

void MissionBase::End() {
    if (m_Voice) m_Voice->Stop();
    GetSceneObject().SetActive(false);
    // Set before the event, so a listener asking IsEnd gets true; OnEnable clears it when the step
    // is shown again.
    m_IsEnd = true;
    OnMissionEnd.Invoke(*this);
}

void MissionBase::ReloadCoroutine(engine::Routine&& routine) {
    if (!coroutineHelper.IsNone()) StopCoroutine(coroutineHelper);
    coroutineHelper = StartCoroutine(std::move(routine));
}

void MissionBase::ReloadCoroutine(std::shared_ptr<engine::IEnumerator> routine) {
    if (!coroutineHelper.IsNone()) StopCoroutine(coroutineHelper);
    coroutineHelper = StartCoroutine(std::move(routine));
}

void MissionBase::DisableHelperCoroutine() {
    if (!coroutineHelper.IsNone()) StopCoroutine(coroutineHelper);
}
