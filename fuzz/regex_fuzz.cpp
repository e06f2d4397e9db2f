// The regular-expression engine on outside text: the text-table patterns
// (cells split at commas outside quotes, lines at any line break) and a few
// everyday ones. Long lines run on a thread with a big stack.
#include "engine/base/exceptions.h"
#include "engine/formats/regex.h"
#include "framework/localization/localization_text.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Quiet();
    const std::string_view text = fuzz::Text(data, size);
    using Zell::Localization::CSVReader;
    for (const auto& line : engine::regex::Split(text, CSVReader::LINE_SPLIT_RE))
        engine::regex::Split(line, CSVReader::SPLIT_RE);
    engine::regex::IsMatch(text, "^[a-z]+://[^/]+/");
    engine::regex::Replace(text, "\\s+", " ");
    return 0;
}
