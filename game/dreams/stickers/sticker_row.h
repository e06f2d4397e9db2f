#pragma once
// The on-screen row of collected stickers. The scene's first cell is a hidden
// template: the first sticker takes it, each later one a copy of it; a row
// wider than its rectangle overlaps its cells instead of growing.
#include <vector>

#include "engine/core/component.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"

class FlexibleImageContainer : public engine::Behaviour {
public:
    void AddImage(engine::Ref<engine::Sprite> sprite);
    const std::vector<engine::Ref<engine::ui::Image>>& Images() const { return m_Images; }
    // True until the first sticker landed.
    bool IsEmpty() const;

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    std::vector<engine::Ref<engine::ui::Image>> m_Images;
    engine::Ref<engine::ui::GridLayout> m_Grid;
    float m_SizeContainer = 0;
    float m_SizeOneSell = 0;

private:
    void CreateSell();
};
