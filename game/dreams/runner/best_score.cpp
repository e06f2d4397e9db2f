/*
 * Keeps the highest score under a key of the key-value store and hands the result panel both the
 * new score and the best from before it.
 */
#include "game/dreams/runner/best_score.h"

#include "engine/base/log.h"
#include "engine/scene/scene.h"
#include "engine/store/key_value_store.h"
#include "framework/core/next_frame_call.h"
#include "game/widgets/end_panels.h"

int KeepBestScore(int score) {
    return KeepBestScore(score, engine::SceneManager::ActiveScene().Name());
}

int KeepBestScore(int score, const std::string& key) {
    auto& store = engine::Store();
    // A missing key reads as 0. With 12 stored, a score of 15 is written and 12 returned; another
    // 12 writes nothing.
    const int best = store.GetInt(key, 0);
    if (score > best) {
        store.SetInt(key, score);
        // Saved now: a kill before the next save would lose the record.
        Zell::NextFrameCall::SavePrefs();
    }
    return best;
}

void ShowScoreResult(const std::string& owner, int score) {
    const int best = KeepBestScore(score);
    if (!ResultPanel::Instance) {
        engine::Log::Error(owner + ": the scene has no result panel for the score " + std::to_string(score));
        return;
    }
    ResultPanel::ShowPanel(score, best);
}
