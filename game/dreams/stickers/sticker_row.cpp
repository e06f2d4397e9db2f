/*
 * Grows a row of images one sticker at a time and squeezes it to fit. AddImage has CreateSell
 * provide a cell at the end of m_Images, then puts the sprite there; the widths measured in Awake
 * decide when cells start to overlap.
 */
#include "game/dreams/stickers/sticker_row.h"

#include "engine/base/log.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/data/instantiate.h"

ENGINE_COMPONENT(FlexibleImageContainer, "FlexibleImageContainer");

void FlexibleImageContainer::Fields(engine::FieldVisitor& v) {
    v("m_Images", m_Images);
    v("m_Grid", m_Grid);
}

void FlexibleImageContainer::Awake() {
    if (!m_Grid) return;
    if (auto* rect = dynamic_cast<engine::RectTransform*>(&m_Grid->GetTransform()))
        m_SizeContainer = rect->GetRect().width;
    m_SizeOneSell = m_Grid->CellSize().x;
}

bool FlexibleImageContainer::IsEmpty() const {
    // The first cell speaks for the row, since it is the first to receive a sprite.
    return m_Images.empty() || !m_Images.front() || !m_Images.front()->Sprite();
}

void FlexibleImageContainer::AddImage(engine::Ref<engine::Sprite> sprite) {
    if (m_Images.empty() || !m_Images.front()) {
        engine::Log::Error("FlexibleImageContainer: no template cell, the sticker is not shown");
        return;
    }
    CreateSell();
    m_Images.back()->SetSprite(std::move(sprite));
}

// Needs a set first cell, which AddImage checks beforehand.
void FlexibleImageContainer::CreateSell() {
    // The template's own flag, not its place in the hierarchy: a hidden row
    // would otherwise reuse the template for every sticker and lose them.
    engine::SceneObject& first = m_Images.front()->GetSceneObject();
    if (!first.ActiveSelf()) {
        first.SetActive(true);
        return;
    }
    engine::Ref<engine::SceneObject> copy = engine::Instantiate(first, &GetTransform(), false);
    m_Images.push_back(copy ? copy->GetComponent<engine::ui::Image>() : engine::Ref<engine::ui::Image>());
    if (!m_Images.back()) {
        m_Images.pop_back();
        return;
    }
    const float n = static_cast<float>(m_Images.size());
    // Negative spacing shares the excess among the gaps: width 500 with six cells of 100 gives
    // (500 - 600) / 5 = -20. A copy was just added to the template, so n is at least 2 and the
    // divisor is never 0.
    if (m_Grid && m_SizeContainer < m_SizeOneSell * n)
        m_Grid->SetSpacing({(m_SizeContainer - m_SizeOneSell * n) / (n - 1), 0});
}
