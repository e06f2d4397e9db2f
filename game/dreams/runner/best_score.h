#pragma once
// The dreams' best score: an integer under the active scene's name.
#include <string>

// Stores a higher `score` (saved at once) and returns the best as it was.
int KeepBestScore(int score);
// The same under another key.
int KeepBestScore(int score, const std::string& key);
// KeepBestScore, then the result panel with the score and that best; a scene
// without a panel logs an error naming `owner`.
void ShowScoreResult(const std::string& owner, int score);
