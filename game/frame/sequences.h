#pragma once
// Shuffled views of any sequence. Each result is lazy: nothing is read or
// drawn before the first element is asked for, and every walk reads the
// source again and draws a new order. All walks share one generator.
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/exceptions.h"
#include "engine/math/random.h"

namespace Sequences {

template <class T>
class Randomized {
public:
    using Step = std::function<bool(T&)>;
    // Makes the stepping function of one new walk.
    using WalkFactory = std::function<Step()>;

    explicit Randomized(WalkFactory factory) : m_Factory(std::move(factory)) {}

    // One walk: MoveNext/Current; it cannot be rewound.
    class Walk {
    public:
        explicit Walk(Step step) : m_Step(std::move(step)) {}
        bool MoveNext() {
            if (m_Done) return false;
            if (m_Step(m_Current)) return true;
            m_Done = true;
            return false;
        }
        const T& Current() const { return m_Current; }
        [[noreturn]] void Reset() { throw engine::NotSupportedException("A shuffled walk cannot be rewound."); }

    private:
        Step m_Step;
        T m_Current{};
        bool m_Done = false;
    };

    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        iterator() = default;
        explicit iterator(std::shared_ptr<Walk> walk) : m_Walk(std::move(walk)) { Advance(); }
        const T& operator*() const { return m_Walk->Current(); }
        const T* operator->() const { return &m_Walk->Current(); }
        iterator& operator++() {
            Advance();
            return *this;
        }
        void operator++(int) { Advance(); }
        bool operator==(const iterator& other) const { return m_Walk == other.m_Walk; }

    private:
        void Advance() {
            if (m_Walk && !m_Walk->MoveNext()) m_Walk.reset();
        }
        std::shared_ptr<Walk> m_Walk;
    };

    Walk GetEnumerator() const { return Walk(m_Factory()); }
    iterator begin() const { return iterator(std::make_shared<Walk>(m_Factory())); }
    iterator end() const { return iterator(); }
    std::vector<T> ToList() const { return std::vector<T>(begin(), end()); }

private:
    WalkFactory m_Factory;
};

class EnumerableExtensions {
    template <class Range>
    using Element = std::decay_t<decltype(*std::begin(std::declval<const std::remove_cvref_t<Range>&>()))>;

public:
    // The one generator, seeded from the clock on first use.
    static engine::RandomStream& Random();

    // Lazy Fisher-Yates: one draw per element taken.
    template <class Range>
    static auto Randomize(Range&& source) {
        using T = Element<Range>;
        auto src = Hold(std::forward<Range>(source));
        return Randomized<T>([src] {
            struct State {
                std::vector<T> list;
                size_t i = 0;
                size_t j = 0;
                bool started = false;
            };
            auto s = std::make_shared<State>();
            return typename Randomized<T>::Step([s, src](T& out) {
                if (!s->started) {
                    s->list.assign(std::begin(*src), std::end(*src));
                    s->started = true;
                } else {
                    s->list[s->j] = s->list[s->i];
                    ++s->i;
                }
                if (s->i >= s->list.size()) return false;
                s->j = static_cast<size_t>(
                    Random().Range(static_cast<int>(s->i), static_cast<int>(s->list.size())));
                out = s->list[s->j];
                return true;
            });
        });
    }

    // The shuffled elements other than doLast, then doLast (whether or not the source held it).
    template <class Range, class T = Element<Range>>
    static Randomized<T> Randomize(Range&& source, const std::type_identity_t<T>& doLast) {
        auto src = Hold(std::forward<Range>(source));
        return Randomized<T>([src, doLast] {
            auto queue = std::make_shared<std::optional<std::vector<T>>>();
            auto pos = std::make_shared<size_t>(0);
            return typename Randomized<T>::Step([src, doLast, queue, pos](T& out) {
                if (!*queue) {
                    std::vector<T> order;
                    for (const T& e : Randomize(*src))
                        if (!(e == doLast)) order.push_back(e);
                    order.push_back(doLast);
                    *queue = std::move(order);
                }
                if (*pos >= (*queue)->size()) return false;
                out = (**queue)[(*pos)++];
                return true;
            });
        });
    }

    // The shuffled distinct elements not in doLast, then doLast in its order.
    template <class Range, class T = Element<Range>>
    static Randomized<T> Randomize(Range&& source, const std::vector<std::type_identity_t<T>>& doLast) {
        auto src = Hold(std::forward<Range>(source));
        auto last = std::make_shared<const std::vector<T>>(doLast);
        return Randomized<T>([src, last] {
            auto queue = std::make_shared<std::optional<std::vector<T>>>();
            auto pos = std::make_shared<size_t>(0);
            return typename Randomized<T>::Step([src, last, queue, pos](T& out) {
                if (!*queue) {
                    std::vector<T> order;
                    for (const T& e : Randomize(*src)) {
                        const bool inLast = std::find(last->begin(), last->end(), e) != last->end();
                        const bool given = std::find(order.begin(), order.end(), e) != order.end();
                        if (!inLast && !given) order.push_back(e);
                    }
                    order.insert(order.end(), last->begin(), last->end());
                    *queue = std::move(order);
                }
                if (*pos >= (*queue)->size()) return false;
                out = (**queue)[(*pos)++];
                return true;
            });
        });
    }

private:
    // A caller's container is read at each walk, as the source of a view; a
    // temporary is kept by the result.
    template <class Range>
    static auto Hold(Range&& source) {
        using R = std::remove_cvref_t<Range>;
        if constexpr (std::is_lvalue_reference_v<Range>)
            return std::shared_ptr<const R>(&source, [](const R*) {});
        else
            return std::make_shared<const R>(std::move(source));
    }
};

}  // namespace Sequences
