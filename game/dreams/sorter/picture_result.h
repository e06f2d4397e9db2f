#pragma once
// After GrandPa's paint game: the picture he painted, one stage further for
// every (bar icons - 1) right colours, joins the content book, then the
// result panel shows the game's score. The pictures take turns across games;
// the one the next game shows is stored under the scene's name followed by
// "PictureResult" (a stored value past the list starts again at 0).
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/tween/tween.h"
#include "game/frame/mission_base.h"

namespace engine {
class ParticleSystem;
class Sprite;
namespace ui {
class Image;
}
}  // namespace engine

namespace Dreams::Sorter {

class TubesProgressBar;

class PictureResult : public MissionBase {
public:
    struct Picture {
        std::string Key;
        std::vector<engine::Ref<engine::Sprite>> Sprites;
        void Fields(engine::FieldVisitor& v);
    };

    static std::string SaveKey();

    void Mission() override;
    void InitPicture();
    // Wired: the picture goes and the result panel comes.
    void Complete();

    void Fields(engine::FieldVisitor& v) override;

    engine::Ref<TubesProgressBar> m_ProgressBar;
    engine::Ref<engine::ui::Image> m_Image;
    std::vector<Picture> m_Pictures;
    engine::Ref<engine::ParticleSystem> m_ParticleSystem;
    int m_Index = 0;

protected:
    void OnDisable() override;

private:
    // The picture's stage `stage`, or its last one when it has fewer.
    engine::Ref<engine::Sprite> Stage(int stage) const;
    engine::tween::Sequence m_Reveal;
};

}  // namespace Dreams::Sorter
