/*
 * Checks that LocalizationText::TryParse turns JSON, XML and comma-separated text into the same
 * kind of key and text rows, and that Get() then finds a text by its exact key. Refused input has
 * to return false and clear the table. CSVReader, which deals with cells and their number forms,
 * is also tested directly, and the last test compares the tables that come with the program.
 */
#include "framework/localization/localization_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "tests/framework/core/runtime_fixture.h"
#include "engine/runtime/runtime.h"

namespace {

using engine::LogType;
using Zell::TextFormat;
using Zell::Localization::CSVReader;
using Zell::Localization::LocalizationText;

class TextTableTest : public zelltest::RuntimeTest {};

// Besides the rows it holds an unknown root member, an unknown row field and a repeated key, none
// of which may stop the parse.
const char* kJson =
    R"({"extra":1,"data":[{"key":"play_btn","text":"Play"},{"key":"greet","text":"Привет, мир","note":"x"},
    {"key":"play_btn","text":"Second"}]})";
// The same three rows in the same order as the JSON, so one set of checks serves both.
const char* kXml = R"(<?xml version="1.0" encoding="utf-8"?>
<LocalizationText xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <data>
    <LocalTextData><key>play_btn</key><text>Play</text></LocalTextData>
    <LocalTextData><key>greet</key><text>Привет, мир</text></LocalTextData>
    <LocalTextData><key>play_btn</key><text>Second</text></LocalTextData>
  </data>
</LocalizationText>)";

TEST_F(TextTableTest, JsonAndXmlFormsGiveTheSameRows) {
    // The single-root and several-root formats have to accept the same document, so both texts run
    // through both of their formats.
    for (auto [content, format] : {std::pair{kJson, TextFormat::JsonSingleRoot},
                                   {kJson, TextFormat::JsonSeveralRoot},
                                   {kXml, TextFormat::XmlSingleRoot},
                                   {kXml, TextFormat::XmlSeveralRoot}}) {
        SCOPED_TRACE(engine::ToString(format));
        std::shared_ptr<LocalizationText> table;
        ASSERT_TRUE(LocalizationText::TryParse(content, format, table));
        ASSERT_EQ(table->data.size(), 3u);
        EXPECT_EQ(table->data[1].key, "greet");
        EXPECT_EQ(table->data[1].text, "Привет, мир");
        // Duplicate keys are allowed; the first row wins.
        EXPECT_EQ(table->Get("play_btn", ""), "Play");
    }
}

TEST_F(TextTableTest, KeysMatchExactly) {
    std::shared_ptr<LocalizationText> table;
    ASSERT_TRUE(LocalizationText::TryParse(kJson, TextFormat::JsonSingleRoot, table));
    // A non-empty fallback comes back without an error. With an empty one the miss is logged and
    // the placeholder is returned.
    EXPECT_EQ(table->Get("Play_Btn", "fallback"), "fallback");
    EXPECT_EQ(log().Count(LogType::Error), 0);
    EXPECT_EQ(table->Get("PLAY_BTN", ""), "####");
    EXPECT_TRUE(log().Contains(LogType::Error, "Text with key 'PLAY_BTN'  does not exist ."));
    // Keys are not trimmed: the trailing space is enough to miss the row.
    EXPECT_EQ(table->Get("play_btn ", ""), "####");
}

TEST_F(TextTableTest, MalformedOrForeignDocumentsAreRefused) {
    struct Case {
        const char* name;
        std::string content;
        TextFormat format;
    };
    // The first entries break the JSON or its expected shape, the next ones the XML. The doctype
    // entry has the right elements and is refused all the same, and the last three pair readable
    // JSON with a format that does not fit.
    const std::vector<Case> cases = {
        {"json cut short", R"({"data":[{"key":"a","text":"b"})", TextFormat::JsonSingleRoot},
        {"json array at top", R"([{"key":"a","text":"b"}])", TextFormat::JsonSingleRoot},
        {"json without data", R"({"rows":[]})", TextFormat::JsonSingleRoot},
        {"json rows not objects", R"({"data":["a"]})", TextFormat::JsonSingleRoot},
        {"empty text", "", TextFormat::JsonSingleRoot},
        {"xml unclosed", "<LocalizationText><data>", TextFormat::XmlSingleRoot},
        {"xml other root", "<Other><data/></Other>", TextFormat::XmlSingleRoot},
        {"xml without data", "<LocalizationText/>", TextFormat::XmlSingleRoot},
        {"xml with doctype",
         "<!DOCTYPE LocalizationText [<!ENTITY x "
         "\"boom\">]><LocalizationText><data><LocalTextData><key>a</key>"
         "<text>&x;</text></LocalTextData></data></LocalizationText>",
         TextFormat::XmlSingleRoot},
        {"json read as xml", kJson, TextFormat::XmlSingleRoot},
        {"format none", kJson, TextFormat::none},
        {"unknown format", kJson, static_cast<TextFormat>(9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as a real object, so the null check below proves that a refusal resets it and
        // leaves no old table behind.
        std::shared_ptr<LocalizationText> table = std::make_shared<LocalizationText>();
        EXPECT_FALSE(LocalizationText::TryParse(c.content, c.format, table));
        EXPECT_EQ(table, nullptr);
    }
}

TEST_F(TextTableTest, CommaSeparatedFormQuotesAndColumns) {
    // Mixes the line ends \r\n, \n, \r and \n\r. The blank line and the row with an empty key are
    // dropped, which leaves greeting, count and path. Quotes protect the comma in "Hi, you", 007
    // becomes 7, and the last cell loses its backslashes and trailing space.
    const std::string csv = "Keys,English\r\ngreeting,\"Hi, you\"\n\n,orphan\rcount,007\n\rpath,a\\\\b \n";
    std::shared_ptr<LocalizationText> table;
    ASSERT_TRUE(LocalizationText::TryParse(csv, TextFormat::Obsolete, table, "English"));
    ASSERT_EQ(table->data.size(), 3u);
    EXPECT_EQ(table->data[0].key, "greeting");
    EXPECT_EQ(table->data[0].text, "Hi, you");
    EXPECT_EQ(table->data[1].text, "7");
    EXPECT_EQ(table->data[2].text, "ab");

    // The language name selects the column by its header, so a language without a column is
    // refused, and so is a header with no rows below it.
    EXPECT_FALSE(LocalizationText::TryParse(csv, TextFormat::Obsolete, table, "Russian"));
    EXPECT_FALSE(LocalizationText::TryParse("Keys,English", TextFormat::Obsolete, table, "English"));
    // A row shorter than the header lacks the language's cell.
    EXPECT_FALSE(
        LocalizationText::TryParse("Keys,English\nonly_key\n", TextFormat::Obsolete, table, "English"));
}

TEST_F(TextTableTest, CsvCellsKeepNumbersInPlainForm) {
    const std::vector<std::pair<std::string, std::string>> cells = {
        {"1.50", "1.5"},
        {"-3", "-3"},
        {"007", "7"},
        {"1000000.0", "1000000"},
        {"0.0001", "0.0001"},
        // Words that number parsers also accept stay as written.
        {"Infinity", "Infinity"},
        {"NaN", "NaN"},
        {"inf", "inf"},
    };
    for (const auto& [cell, text] : cells) {
        SCOPED_TRACE(cell);
        // Puts the cell into column A of a table with one row, so Read() decides what kind of
        // value it is and ToText() writes it back: "1.50" returns as "1.5", and "1000000.0" as
        // "1000000" without an exponent.
        auto rows = CSVReader::Read("Keys,A\nk," + cell + "\n");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(CSVReader::ToText(rows[0]["A"]), text);
    }
}

TEST_F(TextTableTest, ShippedTablesParseAndHoldTheSameKeys) {
    std::vector<std::vector<std::string>> keys;
    for (const char* language : {"english", "russian"}) {
        SCOPED_TRACE(language);
        // A file that cannot be opened leaves the content empty, and TryParse refuses empty text,
        // so the ASSERT below also catches a missing table.
        std::ifstream in(engine::DefaultDataRoot().string() + "/Resources/LanguageText/Text" + language + ".json");
        std::stringstream content;
        content << in.rdbuf();
        std::shared_ptr<LocalizationText> table;
        ASSERT_TRUE(LocalizationText::TryParse(content.str(), TextFormat::JsonSingleRoot, table));
        keys.emplace_back();
        for (const auto& row : table->data) {
            // EXPECT goes on after a failure, so one run lists the keys of all rows with an empty
            // text.
            EXPECT_FALSE(row.text.empty()) << row.key;
            keys.back().push_back(row.key);
        }
    }
    // Compares whole vectors, so the order of the keys and any repeats must agree too: a row added
    // to one language belongs at the same place in the other.
    EXPECT_EQ(keys[0], keys[1]);
    EXPECT_NE(std::find(keys[0].begin(), keys[0].end(), "play_btn"), keys[0].end());
}

}  // namespace
