/*
 * Moves chunks in a circle through the caller's lists: Place takes one from the pool and makes it
 * current, the former current chunk joins the back of the passed queue, and Recycle returns the
 * front of that queue to the pool. Fill has to stock the pool first, and the caller has to set the
 * current chunk, without which Step and Place do nothing.
 */
#include "game/dreams/runner/chunk_chain.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "framework/core/utils.h"
#include "game/dreams/runner/pattern_level.h"
#include "game/dreams/runner/pool_copies.h"

void ChunkChain::Fill(int copies) {
    AddInactiveCopies(m_Templates, copies, m_Pool);
    // In place: the same draws as shuffling a copy, without the copy.
    Zell::Utils::ShuffleThis(m_Pool);
}

void ChunkChain::Step(engine::Vector3 player, const Rules& rules) {
    if (!m_Current) return;
    if (engine::Vector3::Distance(player, engine::Vector3(m_Current->EndPatternPosition())) <= rules.place)
        Place(rules.pick);
    if (m_Passed.empty()) return;
    const Chunk& oldest = m_Passed.front();
    // An empty reference at the front also goes to Recycle, which drops it; left there, it would
    // block every chunk behind it.
    if (!oldest || engine::Vector3::Distance(player, engine::Vector3(oldest->StartPatternPosition())) >= rules.recycle)
        Recycle();
}

bool ChunkChain::Place(Pick pick) {
    if (!m_Current) return false;
    auto chosen = m_Pool.begin();
    if (pick == Pick::NewIndex) {
        const int current = m_Current->Index();
        chosen = std::find_if(m_Pool.begin(), m_Pool.end(),
                              [current](const Chunk& p) { return p && p->Index() != current; });
        // A dream with one template can only repeat it; otherwise wait for a recycled chunk.
        if (chosen == m_Pool.end()) {
            const bool oneIndex = !m_Pool.empty() && std::all_of(m_Templates.begin(), m_Templates.end(),
                                                                 [current](const Chunk& p) {
                                                                     return !p || p->Index() == current;
                                                                 });
            if (!oneIndex) return false;
            chosen = m_Pool.begin();
        }
    }
    // Short chunks can empty the pool before a passed one comes back.
    if (chosen == m_Pool.end() || !*chosen) return false;
    // Copied before the erase, which invalidates `chosen`.
    Chunk next = *chosen;
    m_Pool.erase(chosen);
    // Moved before it is activated, so it never shows at its former place.
    next->SetPosition(m_Current->EndPatternPosition());
    next->GetSceneObject().SetActive(true);
    m_Passed.push_back(m_Current);
    m_Current = next;
    // Shuffling after each draw keeps Pick::First random too, since recycled chunks join at the
    // back.
    Zell::Utils::ShuffleThis(m_Pool);
    return true;
}

void ChunkChain::Recycle() {
    if (m_Passed.empty()) return;
    Chunk oldest = m_Passed.front();
    m_Passed.pop_front();
    if (!oldest) return;
    oldest->GetSceneObject().SetActive(false);
    oldest->ResetPatter();
    m_Pool.push_back(oldest);
}
