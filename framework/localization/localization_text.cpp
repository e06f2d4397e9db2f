/*
 * Turns the content of a table file into rows of key and text, and looks texts up by key. TryParse
 * picks the JSON, XML or CSV parser by format. Each parser fills a table of its own and hands it
 * over only after the whole content has passed, so a failed parse leaves the caller's pointer
 * null. CSV content takes a longer way: it is split into lines and fields, cells become numbers or
 * text, and ToText turns them back into strings.
 */
#include "framework/localization/localization_text.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <pugixml.hpp>

#include "engine/formats/json_record.h"
#include "engine/formats/regex.h"
#include "engine/formats/text.h"
#include "framework/core/zell_debug.h"

namespace Zell::Localization {
namespace {

using Utility::ZellDebug;
using Utility::ZellDebugExtensions;

bool ParseJson(const std::string& content, std::shared_ptr<LocalizationText>& table) {
    engine::json::Value root;
    try {
        root = engine::json::Parse(content);
    } catch (const std::exception& e) {
        ZellDebugExtensions::Error(ZellDebug::Localization,
                                   std::string("Text table is not valid JSON: ") + e.what());
        return false;
    }
    // The order matters: only an object can be asked for "data", and the member is read only once
    // it is known to exist.
    if (!root.is_object() || !root.contains("data") || !root["data"].is_array()) {
        ZellDebugExtensions::Error(ZellDebug::Localization, "Text table has no \"data\" array");
        return false;
    }
    auto made = std::make_shared<LocalizationText>();
    for (const auto& row : root["data"]) {
        if (!row.is_object()) {
            ZellDebugExtensions::Error(ZellDebug::Localization, "Text table row is not an object");
            // One row of the wrong type rejects the whole table; the rows collected so far are
            // dropped with it.
            return false;
        }
        LocalTextData item;
        // A missing key or text, or one that is not a string, leaves that field at its default and
        // the row is still added.
        if (auto it = row.find("key"); it != row.end() && it->is_string()) item.key = it->get<std::string>();
        if (auto it = row.find("text"); it != row.end() && it->is_string())
            item.text = it->get<std::string>();
        made->data.push_back(std::move(item));
    }
    table = std::move(made);
    return true;
}

bool ParseXml(const std::string& content, std::shared_ptr<LocalizationText>& table) {
    pugi::xml_document doc;
    // Doctype nodes are kept only to be refused: the text may come from the network.
    pugi::xml_parse_result parsed =
        doc.load_buffer(content.data(), content.size(), pugi::parse_default | pugi::parse_doctype);
    if (!parsed) {
        ZellDebugExtensions::Error(ZellDebug::Localization,
                                   std::string("Text table is not valid XML: ") + parsed.description());
        return false;
    }
    for (pugi::xml_node node : doc.children()) {
        if (node.type() == pugi::node_doctype) {
            ZellDebugExtensions::Error(ZellDebug::Localization, "Text table XML with a DOCTYPE is refused");
            return false;
        }
    }
    pugi::xml_node root = doc.document_element();
    pugi::xml_node data = root.child("data");
    // pugixml answers with null nodes instead of failing, so a document without the expected root
    // or without data ends up in this one check.
    if (std::string_view(root.name()) != "LocalizationText" || !data) {
        ZellDebugExtensions::Error(ZellDebug::Localization, "Text table XML has no LocalizationText/data");
        return false;
    }
    auto made = std::make_shared<LocalizationText>();
    // A row without a key or text element gets an empty string for it.
    for (pugi::xml_node row : data.children("LocalTextData"))
        made->data.push_back({row.child("key").text().get(), row.child("text").text().get()});
    table = std::move(made);
    return true;
}

bool ParseCsv(const std::string& content, std::shared_ptr<LocalizationText>& table,
              const std::string& languageName) {
    auto rows = CSVReader::Read(content);
    // The language's column must be present in the first row that was read, under exactly the name
    // Languages::Name gives.
    if (rows.empty() || !rows.front().contains(languageName)) return false;
    auto made = std::make_shared<LocalizationText>();
    for (const auto& row : rows) {
        auto key = row.find("Keys");
        auto text = row.find(languageName);
        // Rows hold only the cells they have. With three columns and a row of two fields, a
        // language in the third column is missing there, and the whole table is refused.
        if (key == row.end() || text == row.end()) return false;
        made->data.push_back({std::string(engine::text::Trim(CSVReader::ToText(key->second))),
                              std::string(engine::text::Trim(CSVReader::ToText(text->second)))});
    }
    table = std::move(made);
    return true;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            // Two different break characters in a row count as one break, so "a\r\nb" gives "a"
            // and "b". Two equal ones count as two and leave an empty line between them.
            char pair = c == '\r' ? '\n' : '\r';
            if (i + 1 < text.size() && text[i + 1] == pair) ++i;
            lines.push_back(std::move(line));
            // A moved-from string has unspecified content, so it is cleared before the next line
            // is collected.
            line.clear();
        } else {
            line += c;
        }
    }
    // The rest is added even when empty: empty text gives one line, and text ending in a break
    // gives an empty last line that Read skips.
    lines.push_back(std::move(line));
    return lines;
}

CSVReader::Value ToValue(const std::string& field) {
    std::string cell = field;
    size_t b = cell.find_first_not_of('"');
    // Quotes are stripped at the ends only and those inside stay. A cell made only of quotes
    // becomes empty, which the npos check catches before substr.
    cell = b == std::string::npos ? std::string() : cell.substr(b, cell.find_last_not_of('"') - b + 1);
    std::erase(cell, '\\');
    std::string number = std::string(engine::text::Trim(cell));
    // from_chars does not accept a leading '+', so "+5" is read as "5".
    if (!number.empty() && number.front() == '+') number.erase(0, 1);
    const char* first = number.data();
    const char* last = number.data() + number.size();
    if (!number.empty()) {
        int64_t whole = 0;
        auto r = std::from_chars(first, last, whole);
        // The number must use up the whole cell. "42" is whole, "1.5" stops at the point and is
        // tried again as a decimal, and "12 apples" fails both and stays text. A whole number too
        // large for 64 bits also goes on to the decimal attempt.
        if (r.ec == std::errc() && r.ptr == last) return whole;
        double decimal = 0;
        auto d = std::from_chars(first, last, decimal);
        // "inf" and "nan" are words, not numbers: they stay text.
        if (d.ec == std::errc() && d.ptr == last && std::isfinite(decimal)) return decimal;
    }
    return cell;
}

}  // namespace

bool LocalizationText::TryParse(const std::string& content, TextFormat format,
                                std::shared_ptr<LocalizationText>& table, const std::string& languageName) {
    // Drops the old table first, so a failure cannot leave the caller with an earlier one.
    table.reset();
    switch (format) {
        case TextFormat::JsonSingleRoot:
        case TextFormat::JsonSeveralRoot:
            return ParseJson(content, table);
        case TextFormat::XmlSingleRoot:
        case TextFormat::XmlSeveralRoot:
            return ParseXml(content, table);
        // The only format that uses the language name: one CSV holds a column for each language,
        // while the other parsers take the content as a single table.
        case TextFormat::Obsolete:
            return ParseCsv(content, table, languageName);
        default:
            return false;
    }
}

// Searches the rows in order, so the first of two equal keys wins, and a row with an empty text
// still counts as found. A missing key is logged only when the caller gave no default.
std::string LocalizationText::Get(const std::string& key, const std::string& defaultValue) const {
    for (const auto& row : data)
        if (row.key == key) return row.text;
    if (!defaultValue.empty()) return defaultValue;
    ZellDebugExtensions::Error(ZellDebug::Localization, "Text with key '" + key + "'  does not exist .");
    return empty;
}

std::vector<CSVReader::Row> CSVReader::Read(const std::string& text) {
    std::vector<Row> rows;
    auto lines = SplitLines(text);
    // A header alone has no rows.
    if (lines.size() <= 1) return rows;
    auto header = engine::regex::Split(lines[0], SPLIT_RE);
    for (size_t i = 1; i < lines.size(); ++i) {
        auto fields = engine::regex::Split(lines[i], SPLIT_RE);
        // Skips blank lines and lines whose first field is empty.
        if (fields.empty() || fields[0].empty()) continue;
        Row row;
        // Stops at the shorter of the two: fields beyond the header are dropped, and missing ones
        // leave no entry in the row. Header names are used as split, without the clean-up that
        // ToValue gives the cells.
        for (size_t j = 0; j < header.size() && j < fields.size(); ++j) row[header[j]] = ToValue(fields[j]);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string CSVReader::ToText(const Value& value) {
    if (auto* i = std::get_if<int64_t>(&value)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&value)) {
        // Plain digits, never an exponent: the cell 1000000.0 reads 1000000.
        char buf[512];
        // The largest double has 309 digits in fixed form, so the buffer has room for it. The
        // shortest exact digits are written, so 1.50 reads 1.5.
        auto r = std::to_chars(buf, buf + sizeof buf, *d, std::chars_format::fixed);
        if (r.ec != std::errc()) r = std::to_chars(buf, buf + sizeof buf, *d);
        // to_chars writes no terminating zero, so the end pointer sets the length.
        return std::string(buf, r.ptr);
    }
    return std::get<std::string>(value);
}

}  // namespace Zell::Localization
