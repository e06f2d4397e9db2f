// Text tables as a server or the build sends them, read in each of their
// forms (JSON, XML, the old comma-separated one); a table that is read
// answers its own keys.
#include "framework/localization/localization_text.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Run();
    using Zell::Localization::LocalizationText;
    using Zell::TextFormat;
    const std::string content(fuzz::Text(data, size));
    for (TextFormat format : {TextFormat::JsonSingleRoot, TextFormat::XmlSingleRoot, TextFormat::Obsolete}) {
        std::shared_ptr<LocalizationText> table;
        if (!LocalizationText::TryParse(content, format, table, "English") || !table) continue;
        for (const auto& row : table->data) table->Get(row.key, "-");
    }
    for (const auto& row : Zell::Localization::CSVReader::Read(content))
        for (const auto& [column, value] : row) Zell::Localization::CSVReader::ToText(value);
    return 0;
}
