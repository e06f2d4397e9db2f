#pragma once
// The endless chain of level chunks under the runner dreams and the space
// flight. The dream keeps the lists as its own scene fields (scene files and
// tests name them); a ChunkChain is a view over them made for each call.
//
// Per frame at most one chunk is laid at the current chunk's end (the player
// is within `place` units of it) and one passed chunk goes back to the pool
// (the player is `recycle` units or more from its start). A pool with no
// chunk to offer places nothing; the next frame tries again.
#include <deque>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/vector.h"

class PatternLevel;

class ChunkChain {
public:
    using Chunk = engine::Ref<PatternLevel>;
    using Chunks = std::vector<Chunk>;
    using Passed = std::deque<Chunk>;

    enum class Pick {
        First,     // the pool's first chunk
        NewIndex,  // the first whose Index differs from the current one's; a
                   // dream whose templates all share that Index takes the first
    };
    struct Rules {
        float place;
        float recycle;
        Pick pick;
    };

    ChunkChain(const Chunks& templates, Chunk& current, Passed& passed, Chunks& pool)
        : m_Templates(templates), m_Current(current), m_Passed(passed), m_Pool(pool) {}

    // `copies` inactive copies of every template, then the pool shuffled.
    void Fill(int copies);
    void Step(engine::Vector3 player, const Rules& rules);
    // True when a chunk was laid at the current end and became current.
    bool Place(Pick pick);
    // The oldest passed chunk, hidden and reset, back into the pool.
    void Recycle();

private:
    const Chunks& m_Templates;
    Chunk& m_Current;
    Passed& m_Passed;
    Chunks& m_Pool;
};
