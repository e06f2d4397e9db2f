/*
 * Keeps a pool of chunk copies and lets the owner's callbacks decide when a chunk is reused and
 * where it goes. CreatePool must fill the pool first; after that ForceCreatePattern places one
 * chunk, ForceCreatePatterns runs the create action over all of them, and Update repeats it for
 * chunks that meet the reuse condition. The setters return the generator so that setup can be
 * chained.
 */
#pragma once
// A pool of pre-made level chunks of one component type: filled once, then
// chunks are placed on demand or recycled every frame, each chained to the
// chunk before it in the pool.
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/instantiate.h"
#include "engine/math/vector.h"

template <class T>
class PatternGenerator : public engine::Behaviour {
public:
    using Predicate = std::function<bool(T&)>;
    using CreateAction = std::function<void(T& chunk, T& previous)>;

    bool Active() const { return m_Active; }

    // Copies start inactive and are grouped by prefab: prefabs A and B with a count of 2 give A,
    // A, B, B. A second call appends to the pool.
    PatternGenerator& CreatePool(int numberOfEachPrefab) {
        for (auto& prefab : m_PatternPrefabs) {
            if (!prefab) continue;
            for (int i = 0; i < numberOfEachPrefab; ++i) {
                engine::Ref<T> copy = engine::Instantiate(*prefab);
                copy->GetSceneObject().SetActive(false);
                m_PatternPool.push_back(copy);
            }
        }
        return *this;
    }

    // Takes the first match in pool order, active or not, so the condition itself must reject
    // chunks still in use. Returns an empty reference when nothing matches.
    engine::Ref<T> ForceCreatePattern(engine::Vector3 position, const Predicate& condition) {
        for (auto& chunk : m_PatternPool) {
            if (!chunk || !condition(*chunk)) continue;
            chunk->GetTransform().SetPosition(position);
            chunk->GetSceneObject().SetActive(true);
            return chunk;
        }
        return {};
    }

    // Ignores both the reuse condition and m_Active, which suits the first layout before recycling
    // is switched on.
    PatternGenerator& ForceCreatePatterns() {
        if (!m_CreateAction) return *this;
        for (std::size_t i = 0; i < m_PatternPool.size(); ++i) m_CreateAction(*m_PatternPool[i], *Previous(i));
        return *this;
    }

    PatternGenerator& SetReuseCondition(Predicate predicate) {
        m_ReuseCondition = std::move(predicate);
        return *this;
    }
    PatternGenerator& SetCreateAction(CreateAction createAction) {
        m_CreateAction = std::move(createAction);
        return *this;
    }
    PatternGenerator& SetActive(bool value) {
        m_Active = value;
        return *this;
    }

    void Update() override {
        if (!m_Active) return;
        // The action may grow the pool, so its size is read at every step.
        for (std::size_t i = 0; i < m_PatternPool.size(); ++i) {
            // The action should make the condition false, or the chunk is handled again next
            // frame. It receives the components themselves, not vector slots, so growing the pool
            // leaves its references valid.
            if (m_ReuseCondition && m_ReuseCondition(*m_PatternPool[i]) && m_CreateAction)
                m_CreateAction(*m_PatternPool[i], *Previous(i));
        }
    }

    std::vector<engine::Ref<T>> m_PatternPrefabs;
    std::vector<engine::Ref<T>> m_PatternPool;

protected:
    bool m_Active = false;
    Predicate m_ReuseCondition;
    CreateAction m_CreateAction;

private:
    // The pool is a ring: in a pool of 4, chunk 0 follows chunk 3, and a lone chunk is its own
    // predecessor. Called only from loops over the pool, so it is never empty here.
    const engine::Ref<T>& Previous(std::size_t i) const {
        return m_PatternPool[i == 0 ? m_PatternPool.size() - 1 : i - 1];
    }
};
