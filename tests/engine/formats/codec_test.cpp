/*
 * Checks the small text and byte helpers against fixed tables: digest, base64, pattern splitting,
 * UTF-8 decoding, case mapping and trimming. Most cases sit on an edge, such as empty input,
 * embedded zero bytes, sequences cut in half or offsets at the very end. Errors are part of the
 * contract too, so the tests name the exception type that each bad input raises.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/base/exceptions.h"
#include "engine/formats/base64.h"
#include "engine/formats/md5.h"
#include "engine/formats/regex.h"
#include "engine/formats/text.h"

namespace engine {
namespace {

TEST(Md5, Vectors) {
    EXPECT_EQ(md5::Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5::Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5::Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
    EXPECT_EQ(md5::Hex("привет"), "608333adc72f545078ede3aad71bfe74");
    // The length 3 is needed, because a std::string built from the bare literal would end at the
    // zero byte. Differing from the hash of "a" shows that the bytes behind the zero are counted.
    EXPECT_EQ(md5::Hex(std::string("a\0b", 3)), md5::Hex(std::string("a\0b", 3)));
    EXPECT_NE(md5::Hex(std::string("a\0b", 3)), md5::Hex("a"));
}

TEST(Base64, Vectors) {
    // Lengths 0 to 6 cover every remainder by 3, and so outputs with two, one and no padding
    // signs. The last row has bytes that are not text, including a zero.
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\0", 3), "//4A"},
    };
    for (const auto& [plain, encoded] : vectors) {
        SCOPED_TRACE(encoded);
        EXPECT_EQ(base64::Encode(plain), encoded);
        std::vector<uint8_t> bytes(plain.begin(), plain.end());
        EXPECT_EQ(base64::Decode(encoded), bytes);
        EXPECT_EQ(base64::TryDecode(encoded), bytes);
    }
    // Covers a length that is no multiple of four, a character outside the alphabet, padding that
    // is excessive or followed by data, and a trailing newline. Both decoders must refuse the same
    // texts, one by throwing and one with nullopt.
    const char* bad[] = {"Zm9", "Zm9v!A==", "Z===", "Zg==Zg==", "Zm=v", "====", "Zm9v\n", "Zg=A"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(base64::Decode(text), FormatException);
        EXPECT_EQ(base64::TryDecode(text), std::nullopt);
    }
}

TEST(Regex, SplitKeepsEmptyPieces) {
    // Matches a comma only when an even number of quotes follows. In a,"b,c",d the first comma has
    // two quotes after it and splits; the one between b and c has one and stays in its piece.
    const std::string csv = ",(?=(?:[^\"]*\"[^\"]*\")*(?![^\"]*\"))";
    // The two-character breaks come first, otherwise "\r\n" would count as two breaks and yield an
    // extra empty piece.
    const std::string lines = "\r\n|\n\r|\n|\r";
    using Pieces = std::vector<std::string>;
    EXPECT_EQ(regex::Split("a,\"b,c\",d", csv), (Pieces{"a", "\"b,c\"", "d"}));
    EXPECT_EQ(regex::Split(",x,", csv), (Pieces{"", "x", ""}));
    EXPECT_EQ(regex::Split("a\r\nb\n\rc\nd\re\n\nf", lines), (Pieces{"a", "b", "c", "d", "e", "", "f"}));
    EXPECT_EQ(regex::Split("", lines), (Pieces{""}));
    // An empty pattern matches before, between and after the letters, which gives two empty pieces
    // at the ends.
    EXPECT_EQ(regex::Split("ab", ""), (Pieces{"", "a", "b", ""}));
    EXPECT_THROW(regex::Split("x", "(?<=a)b"), ArgumentException);

    // A long line with many quoted fields stays within the stack under ASan.
    std::string line;
    int fields = 0;
    // Each round adds a quoted field such as "q,0" and a separator, so half of the commas must not
    // split. The closing "end" makes it fields + 1 pieces.
    while (line.size() < 10000) {
        line += "\"q,";
        line += std::to_string(fields);
        line += "\",";
        ++fields;
    }
    line += "end";
    auto pieces = regex::Split(line, csv);
    ASSERT_EQ(pieces.size(), static_cast<size_t>(fields + 1));
    EXPECT_EQ(pieces.front(), "\"q,0\"");
    EXPECT_EQ(pieces.back(), "end");
}

TEST(Text, DecodeUtf8Table) {
    const std::string fffd = "\uFFFD";
    const std::string word = "Привет";  // two bytes per letter
    struct Case {
        std::string bytes;
        // Both count bytes and not letters. Offset 1 with length 5 starts on the second byte of
        // the first letter, so it gives one replacement character and then two whole letters.
        size_t offset, length;
        std::string expected;
    };
    const Case cases[] = {
        {word, 0, word.size(), word},
        {word, 1, 5, fffd + "ри"},                      // starts mid-letter
        {word, 0, 3, "П" + fffd},                       // ends mid-letter
        {"a\xC0\x80z", 0, 4, "a" + fffd + fffd + "z"},  // overlong
        {"\xED\xA0\x80", 0, 3, fffd + fffd + fffd},     // surrogate
        {"\xF0\x9F\x98", 0, 3, fffd},                   // truncated 4-byte sequence
        {"\xF0\x9F\x98\x80", 0, 4, "\xF0\x9F\x98\x80"},
        {"\xF4\x90\x80\x80", 0, 4, fffd + fffd + fffd + fffd},  // above U+10FFFF
        {"abc", 3, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(text::DecodeUtf8(c.bytes, c.offset, c.length), c.expected);
    }
    // Offset 2 plus length 2 runs past the 3 bytes, and offset 4 is out of range even for length
    // 0. Offset 3 with length 0 is allowed, as the last table row shows.
    EXPECT_THROW(text::DecodeUtf8("abc", 2, 2), ArgumentOutOfRangeException);
    EXPECT_THROW(text::DecodeUtf8("abc", 4, 0), ArgumentOutOfRangeException);
}

TEST(Text, InvariantCase) {
    EXPECT_EQ(text::ToLowerInvariant("ПРИВЕТ, Ёж! ABC ÿ"), "привет, ёж! abc ÿ");
    EXPECT_EQ(text::ToUpperInvariant("привет, ёлка! abc ї"), "ПРИВЕТ, ЁЛКА! ABC Ї");
    // The literal is split because a hex escape takes in every hex digit after it, and B would
    // become part of the \xFF.
    EXPECT_EQ(text::ToLowerInvariant("A\xFF"
                                     "B"),
              "a\xFF"
              "b");  // invalid bytes pass through
    EXPECT_EQ(text::ToUpperInvariant("► Menu"), "► MENU");
}

TEST(Text, EqualsIgnoreCaseAndTrim) {
    EXPECT_TRUE(text::EqualsIgnoreCase("Content-Length", "content-LENGTH"));
    EXPECT_TRUE(text::EqualsIgnoreCase("", ""));
    EXPECT_FALSE(text::EqualsIgnoreCase("abc", "abcd"));
    // '[' and '{' differ by 0x20, exactly as 'A' and 'a' do, so a comparison that just masks that
    // bit would wrongly match them.
    EXPECT_FALSE(text::EqualsIgnoreCase("a[", "A{"));  // bytes next to the letters stay apart
    EXPECT_FALSE(text::EqualsIgnoreCase("Ёж", "ёж"));  // ASCII only
    EXPECT_EQ(text::Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(text::Trim(" \t\n "), "");
    EXPECT_EQ(text::Trim(""), "");
    // The second argument replaces the default set. The newline is not in it, so trimming stops
    // there at once on the left, while the blank and tab on the right go.
    EXPECT_EQ(text::Trim("\n 12:30 \t", " \t"), "\n 12:30");
}

}  // namespace
}  // namespace engine
