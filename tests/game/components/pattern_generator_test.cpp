// The chunk pool: its order, placing on demand and per-frame recycling.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/data/field_visitor.h"
#include "game/widgets/pattern_generator.h"
#include "tests/game/components/fixture.h"

namespace {

// Exercises a pool of chunks cloned from two templates, with a string on each chunk telling which
// template it came from. The fixture loads the templates into the generator, and each test then
// builds the pool itself, since its size and order are what the later calls work on. Chunks leave
// the pool in two ways: on demand, when a predicate picks one, or per frame, when a reuse
// condition picks one and a create action receives it with its predecessor.
class Chunk : public engine::Behaviour {
public:
    void Fields(engine::FieldVisitor& v) override { v("kind", kind); }
    std::string kind;
};

class ChunkGenerator : public PatternGenerator<Chunk> {};

}  // namespace

ENGINE_COMPONENT(Chunk, "PatternTest::Chunk");
ENGINE_COMPONENT(ChunkGenerator, "PatternTest::ChunkGenerator");

namespace {

class PatternGeneratorTest : public comptest::RoomTest {
protected:
    void SetUp() override {
        RoomTest::SetUp();
        StartIn();
        generator = engine::SceneObject::Create("Generator")->AddComponent<ChunkGenerator>();
        // Template order decides pool order, so the tests can rely on A's copies coming before
        // B's.
        for (const char* kind : {"A", "B"}) {
            auto chunk = engine::SceneObject::Create(kind)->AddComponent<Chunk>();
            chunk->kind = kind;
            generator->m_PatternPrefabs.push_back(chunk);
        }
    }
    engine::Ref<ChunkGenerator> generator;
};

TEST_F(PatternGeneratorTest, PoolHoldsEveryCopyOfEachTemplateInOrderInactive) {
    generator->CreatePool(5);
    ASSERT_EQ(generator->m_PatternPool.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        // With 5 copies of 2 templates, indices 0 to 4 hold A and 5 to 9 hold B: copies are
        // grouped by template, not interleaved.
        EXPECT_EQ(generator->m_PatternPool[i]->kind, i < 5 ? "A" : "B") << i;
        EXPECT_FALSE(generator->m_PatternPool[i]->GetSceneObject().ActiveSelf()) << i;
    }
    generator->CreatePool(1);
    EXPECT_EQ(generator->m_PatternPool.size(), 12u) << "a second call appends";
}

TEST_F(PatternGeneratorTest, ForceCreateHandsOutTheFirstChunkThatQualifies) {
    generator->CreatePool(2);
    auto inactive = [](Chunk& c) { return !c.GetSceneObject().ActiveSelf(); };
    auto first = generator->ForceCreatePattern({3, 4, 0}, inactive);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, generator->m_PatternPool[0]);
    EXPECT_TRUE(first->GetSceneObject().ActiveSelf());
    EXPECT_FLOAT_EQ(first->GetTransform().Position().x, 3);
    // The call above activated chunk 0, so the same predicate now passes it over and reaches chunk
    // 1.
    EXPECT_EQ(generator->ForceCreatePattern({}, inactive), generator->m_PatternPool[1]);
    EXPECT_FALSE(generator->ForceCreatePattern({}, [](Chunk&) { return false; }));
}

TEST_F(PatternGeneratorTest, RecyclingChainsChunkZeroToTheLastChunk) {
    generator->CreatePool(2);
    std::vector<std::pair<Chunk*, Chunk*>> calls;
    // The condition matches a single chunk, so one call to the action is expected per frame,
    // however large the pool is.
    generator->SetReuseCondition([this](Chunk& c) { return &c == generator->m_PatternPool[0].Get(); })
        .SetCreateAction([&calls](Chunk& c, Chunk& previous) { calls.emplace_back(&c, &previous); });
    Step();
    EXPECT_TRUE(calls.empty()) << "inactive generators do nothing per frame";
    generator->SetActive(true);
    Step();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, generator->m_PatternPool[0].Get());
    // Chunk 0 has nothing before it, so its predecessor wraps round to the last of the 4 chunks,
    // index 3.
    EXPECT_EQ(calls[0].second, generator->m_PatternPool[3].Get());

    calls.clear();
    // The forced pass works while the generator is inactive and ignores the reuse condition: all 4
    // chunks reach the action, though the condition accepts chunk 0 alone.
    generator->SetActive(false).ForceCreatePatterns();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[2].first, generator->m_PatternPool[2].Get());
    EXPECT_EQ(calls[2].second, generator->m_PatternPool[1].Get());
}

}  // namespace
