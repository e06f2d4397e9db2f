/*
 * Checks how XML text fills a record through the Fields visitor that names its members. Each test
 * starts from a default Table, hands it to FromXml and compares members afterwards, so a value
 * still at its default shows that the text did not set it. Unusable values leave their member
 * alone, while malformed text or a DOCTYPE raises ArgumentException.
 */
#include "engine/formats/xml_record.h"

#include <gtest/gtest.h>

#include "engine/base/exceptions.h"

namespace {

// Gift is 2 and not its position 1, so a reader that took the position for the value would produce
// neither constant.
ENGINE_ENUM(Kind, (None, 0), (Gift, 2))

struct Entry {
    std::string key;
    // The second entry in the list test has no weight element and must come out with this 1.
    float weight = 1;
    void Fields(engine::FieldVisitor& v) {
        v("key", key);
        v("weight", weight);
    }
};

// The name and count defaults are neither empty nor zero, so a member left untouched can be told
// from one that was cleared.
struct Table {
    std::string name = "default";
    int count = 5;
    bool on = false;
    Kind kind = Kind::None;
    engine::Vector2 offset;
    std::vector<std::string> tags;
    std::vector<Entry> entries;
    Entry main;
    void Fields(engine::FieldVisitor& v) {
        v("name", name);
        v("count", count);
        v("on", on);
        v("kind", kind);
        v("offset", offset);
        v("tags", tags);
        v("entries", entries);
        v("main", main);
    }
};

TEST(XmlRecord, ReadsElementsListsAndNestedRecords) {
    Table t;
    // Repeated tags and entries elements append to their vectors in order, the blanks around 12
    // are dropped, the nil main keeps its defaults and the unknown element is passed over.
    engine::xml::FromXml(R"(<?xml version="1.0" encoding="utf-8"?>
<Table xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <name>Птица &amp; co</name>
  <count> 12 </count>
  <on>true</on>
  <kind>Gift</kind>
  <offset><x>1.5</x><y>-2</y></offset>
  <tags>a</tags><tags>b</tags>
  <entries><key>k1</key><weight>0.5</weight></entries>
  <entries><key>k2</key></entries>
  <main xsi:nil="true" />
  <unknown>1</unknown>
</Table>)",
                         t);
    EXPECT_EQ(t.name, "Птица & co");
    EXPECT_EQ(t.count, 12);
    EXPECT_TRUE(t.on);
    EXPECT_EQ(t.kind, Kind::Gift);
    EXPECT_EQ(t.offset, engine::Vector2(1.5f, -2));
    EXPECT_EQ(t.tags, (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(t.entries.size(), 2u);
    EXPECT_EQ(t.entries[0].weight, 0.5f);
    EXPECT_EQ(t.entries[1].key, "k2");
    EXPECT_EQ(t.entries[1].weight, 1.0f);
    EXPECT_EQ(t.main.key, "");
}

TEST(XmlRecord, WrongKindsKeepDefaults) {
    Table t;
    // A number must be usable as a whole: "12x" leaves count at 5 and does not give 12.
    engine::xml::FromXml("<Table><count>12x</count><on>yes</on><kind>Other</kind></Table>", t);
    EXPECT_EQ(t.count, 5);
    EXPECT_FALSE(t.on);
    EXPECT_EQ(t.kind, Kind::None);
    EXPECT_EQ(t.name, "default");
}

TEST(XmlRecord, RejectsDoctypeAndMalformedText) {
    const char* texts[] = {
        R"(<?xml version="1.0"?><!DOCTYPE t [<!ENTITY x "boom">]><Table><name>&x;</name></Table>)",
        R"(<!DOCTYPE Table SYSTEM "http://example.invalid/t.dtd"><Table/>)",
        "<Table><name>a</Table>",
        "",
        "just text",
    };
    for (const char* text : texts) {
        Table t;
        EXPECT_THROW(engine::xml::FromXml(text, t), engine::ArgumentException) << text;
        // The third text holds a complete looking name before the mismatch, and even that must not
        // reach the record.
        EXPECT_EQ(t.name, "default");
    }
}

}  // namespace
