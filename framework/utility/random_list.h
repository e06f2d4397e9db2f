#pragma once
// A list that hands out its elements in a shuffled cycle. It reshuffles only
// after ForceShuffle() or once its size has moved by two or more since the
// last shuffle, so a single added element joins the running cycle.
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "framework/core/utils.h"

namespace Zell::Utility {

template <class T>
class RandomList : public std::vector<T> {
public:
    explicit RandomList(int capacity = 0) {
        if (capacity > 0) this->reserve(static_cast<size_t>(capacity));
    }
    template <class Collection>
    explicit RandomList(const Collection& source) : std::vector<T>(std::begin(source), std::end(source)) {}
    RandomList(std::initializer_list<T> source) : std::vector<T>(source) {}

    T Get() {
        const int count = static_cast<int>(this->size());
        if (count == 0) return T{};
        if (std::abs(last_shuffled - count) >= 2) {
            Utils::ShuffleThis(static_cast<std::vector<T>&>(*this));
            last_shuffled = count;
            m_index = 0;
        }
        m_index = (m_index + 1) % count;
        return (*this)[static_cast<size_t>(m_index)];
    }

    void ForceShuffle() { last_shuffled = -3; }
    int index() const { return m_index; }

    int last_shuffled = -3;

private:
    int m_index = 0;
};

}  // namespace Zell::Utility
