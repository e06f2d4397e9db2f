#pragma once
// Pools of the scrolling dreams are made once, before play: `copies`
// inactive copies of each template, in template order.
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/data/instantiate.h"

template <class T>
void AddInactiveCopies(const std::vector<engine::Ref<T>>& templates, int copies, std::vector<engine::Ref<T>>& pool) {
    for (const auto& original : templates) {
        if (!original) continue;
        for (int i = 0; i < copies; ++i) {
            engine::Ref<T> copy = engine::Instantiate(*original);
            if (!copy) continue;
            copy->GetSceneObject().SetActive(false);
            pool.push_back(copy);
        }
    }
}
