/*
 * Runs the field operations that reach a type's members through its Fields method: clearing
 * references on destruction, dumping to text and deep copying. Node and Holder supply the shapes
 * to walk: a lone reference, a list of lists of references and a list of records. The same Fields
 * method serves reading and overwriting, so a member left out of it would be neither dumped,
 * copied nor cleared.
 */
#include "engine/data/field_ops.h"

#include "data_fixture.h"
#include "engine/core/scene_object.h"

namespace datatest {
namespace {

struct Node {
    engine::Ref<engine::Object> next;
    std::vector<std::vector<engine::Ref<engine::Object>>> grid;
    void Fields(engine::FieldVisitor& v) {
        v("next", next);
        v("grid", grid);
    }
};

struct Holder : engine::Behaviour {
    engine::Ref<Holder> partner;
    std::vector<Node> nodes;
    std::string name = "h";
    void Fields(engine::FieldVisitor& v) override {
        v("partner", partner);
        v("nodes", nodes);
        v("name", name);
    }
};

using FieldOpsTest = DataTest;

TEST_F(FieldOpsTest, DestructionClearsEveryDeclaredReference) {
    auto a = engine::SceneObject::Create("A");
    auto b = engine::SceneObject::Create("B");
    auto ha = a->AddComponent<Holder>();
    auto hb = b->AddComponent<Holder>();
    // A cycle through fields, also inside nested records and lists of lists.
    ha->partner = hb;
    // From here the two components keep each other alive, so destruction has to empty the fields
    // to break the cycle.
    hb->partner = ha;
    ha->nodes = {Node{hb, {{hb, ha}, {}}}};
    engine::DestroyImmediate(*a);
    Holder& dead = *ha.Get();  // the memory stays while a Ref holds it
    EXPECT_FALSE(dead.partner.IsSet());
    EXPECT_FALSE(dead.nodes[0].next.IsSet());
    EXPECT_FALSE(dead.nodes[0].grid[0][0].IsSet());
    EXPECT_FALSE(dead.nodes[0].grid[0][1].IsSet());
    EXPECT_EQ(dead.name, "h");
    EXPECT_TRUE(hb->partner.IsSet());
}

TEST_F(FieldOpsTest, DumpShowsReferencesByTypeAndName) {
    auto a = engine::SceneObject::Create("A");
    auto h = a->AddComponent<Holder>();
    // A self-reference: the dump prints type and object name instead of following it, which would
    // never end.
    h->partner = h;
    h->nodes = {Node{}};
    EXPECT_EQ(engine::data::DumpFields(*h),
              R"({"partner":"<Holder 'A'>","nodes":[{"next":null,"grid":[]}],"name":"h"})");
}

TEST_F(FieldOpsTest, CopyIsDeepAndResizesLists) {
    auto target = std::make_shared<engine::Object>();
    Node from{target, {{target}, {target, target}}};
    // Four rows against two in the source, so the copy has to shrink the outer list and grow the
    // inner ones.
    Node to{nullptr, {{}, {}, {}, {}}};
    engine::data::CopyFields(to, from);
    EXPECT_EQ(to.next.Get(), target.get());
    ASSERT_EQ(to.grid.size(), 2u);
    EXPECT_EQ(to.grid[1].size(), 2u);
    from.grid[1].clear();
    EXPECT_EQ(to.grid[1].size(), 2u);

    struct Curved {
        std::vector<engine::AnimationCurve> curves;
        void Fields(engine::FieldVisitor& v) { v("curves", curves); }
    };
    Curved a{{engine::AnimationCurve::Linear(0, 0, 1, 1)}}, b;
    engine::data::CopyFields(b, a);
    EXPECT_EQ(b.curves, a.curves);
}

}  // namespace
}  // namespace datatest
