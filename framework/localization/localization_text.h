#pragma once
// A language's text table: rows of key and text in file order, read from its
// JSON, XML or old comma-separated form.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "framework/core/settings_types.h"

namespace Zell::Localization {

struct LocalTextData {
    std::string key;
    std::string text;
};

class LocalizationText {
public:
    static constexpr const char* empty = "####";

    // False (and no table) for malformed text, a document without a table, or
    // the formats none and unknown. `languageName` picks the column of the
    // comma-separated form.
    static bool TryParse(const std::string& content, TextFormat format,
                         std::shared_ptr<LocalizationText>& table, const std::string& languageName = {});

    // The first row whose key equals `key` exactly; otherwise a non-empty
    // default, or "####" with a logged error.
    std::string Get(const std::string& key, const std::string& defaultValue) const;
    std::string operator()(const std::string& key, const std::string& defaultValue) const {
        return Get(key, defaultValue);
    }

    std::vector<LocalTextData> data;
    // Set by the manager after loading; no file form carries it.
    Languages::Language loaded_lang = Languages::Language::None;
};

// The old comma-separated form: a header line of column names, then one row per line.
class CSVReader {
public:
    static constexpr const char* LINE_SPLIT_RE = "\\r\\n|\\n\\r|\\n|\\r";
    static constexpr const char* SPLIT_RE = ",(?=(?:[^\"]*\"[^\"]*\")*(?![^\"]*\"))";

    // A cell: a whole number, a decimal number or text.
    using Value = std::variant<int64_t, double, std::string>;
    using Row = std::map<std::string, Value>;

    static std::vector<Row> Read(const std::string& text);
    // The cell in its plain text form (the cell 007 reads 7).
    static std::string ToText(const Value& value);
};

}  // namespace Zell::Localization
