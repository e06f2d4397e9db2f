/*
 * Exercises the name-to-factory registry and the type keys. The macros at namespace scope fill the
 * shared Instance() registries before the tests run, while the replace test builds a registry of
 * its own, so the shared entries stay as they were. The last test covers key identity, key
 * ordering and the names read from live objects.
 */
#include "engine/reflect/registry.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/core/object.h"
#include "engine/reflect/type_key.h"

namespace sample {

struct Offer {
    virtual ~Offer() = default;
    virtual std::string Id() const = 0;
};
struct RateOffer : Offer {
    std::string Id() const override { return "rate"; }
};
struct ShareOffer : Offer {
    std::string Id() const override { return "share"; }
};
struct MenuInfo {
    int kind = 0;
    int priority = 0;
};
using OfferRegistry = engine::Registry<Offer>;
using MenuRegistry = engine::Registry<Offer, MenuInfo>;

template <class T>
struct Box : engine::Object {};
struct Plain : engine::Object {};

}  // namespace sample

// Registered ahead of RateOffer although its name sorts after it, so the check on All() proves
// sorting and not insertion order.
ENGINE_REGISTER(sample::OfferRegistry, sample::ShareOffer, "game.ShareOffer");
ENGINE_REGISTER(sample::OfferRegistry, sample::RateOffer, "game.RateOffer");
// The trailing arguments fill MenuInfo in member order: kind becomes 2 and priority becomes 10.
// The same class may sit in several registries under different names.
ENGINE_REGISTER(sample::MenuRegistry, sample::RateOffer, "Rate", 2, 10);
ENGINE_TYPE_NAME(sample::Box<int>, "Box", "sample.Box");

namespace engine {
namespace {

TEST(Registry, CreateFindAndSortedAll) {
    auto& registry = sample::OfferRegistry::Instance();
    auto offer = registry.Create("game.RateOffer");
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->Id(), "rate");
    EXPECT_EQ(registry.Create("game.Missing"), nullptr);
    EXPECT_EQ(registry.Find("game.Missing"), nullptr);
    std::vector<std::string> names;
    for (auto* entry : registry.All()) names.push_back(entry->name);
    EXPECT_EQ(names, (std::vector<std::string>{"game.RateOffer", "game.ShareOffer"}));

    const auto* menu = sample::MenuRegistry::Instance().Find("Rate");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->info.kind, 2);
    EXPECT_EQ(menu->info.priority, 10);
}

TEST(Registry, ReplaceAndUnregister) {
    sample::OfferRegistry registry;
    EXPECT_TRUE(registry.Register("a", [] { return std::make_unique<sample::RateOffer>(); }));
    // False reports that the name was already taken, yet the new factory still wins: Create("a")
    // now gives a ShareOffer.
    EXPECT_FALSE(registry.Register("a", [] { return std::make_unique<sample::ShareOffer>(); }));
    EXPECT_EQ(registry.Create("a")->Id(), "share");
    EXPECT_TRUE(registry.Unregister("a"));
    EXPECT_EQ(registry.Create("a"), nullptr);
}

TEST(TypeKey, DistinctPerClosedTemplateAndNames) {
    EXPECT_EQ(TypeKey::Of<sample::Box<int>>(), TypeKey::Of<sample::Box<int>>());
    EXPECT_FALSE(TypeKey::Of<sample::Box<int>>() == TypeKey::Of<sample::Box<float>>());
    // Use as a std::map key needs a strict ordering of TypeKey as well as equality.
    std::map<TypeKey, int> byKey{{TypeKey::Of<int>(), 1}, {TypeKey::Of<float>(), 2}};
    EXPECT_EQ(byKey.at(TypeKey::Of<float>()), 2);

    sample::Plain plain;
    sample::Box<int> box;
    // Goes through the base reference, so the name must come from the object's dynamic type. Plain
    // has no ENGINE_TYPE_NAME entry, unlike Box<int>.
    const Object& asObject = plain;
    EXPECT_EQ(TypeNameOf(asObject), "Plain");
    EXPECT_EQ(FullTypeNameOf(asObject), "sample.Plain");
    EXPECT_EQ(TypeNameOf(box), "Box");
    EXPECT_EQ(FullTypeNameOf(box), "sample.Box");
}

}  // namespace
}  // namespace engine
