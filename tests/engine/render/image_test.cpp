// Image files through Texture2D: decoding, conversions, round trips and bad input.
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/image_codec.h"
#include "engine/render/texture.h"
#include "render_test_util.h"

namespace {

using engine::Color32;
using engine::Texture2D;
using rendertest::ReadFixture;

// The 4x4 fixture's pixel at file row `row` (top first), column x.
Color32 Alpha4x4(int x, int row) {
    // Each pixel differs by column and by row, so a flip or a swap of axes shows. Alpha runs
    // through 0, 85, 170 and 255, and since some pixels with alpha 0 still have colour, a decoder
    // that drops or premultiplies hidden colour is caught as well.
    return Color32(static_cast<uint8_t>(60 * x), static_cast<uint8_t>(60 * row), 200,
                   static_cast<uint8_t>(85 * ((x + row) % 4)));
}

// The first decode turns every source format into 8-bit RGBA. PNG stores that without loss, so the
// second decode has to match exactly, even for the 16-bit and palette files.
TEST(ImageFiles, EveryFixtureSurvivesDecodeEncodeDecode) {
    for (const char* name : {"picture_64x32.png", "alpha_4x4.png", "single_1x1.png", "palette_2x2.png",
                             "grey_2x1.png", "grey1_8x1.png", "grey_alpha_1x1.png", "rgba16_1x1.png"}) {
        SCOPED_TRACE(name);
        Texture2D first(2, 2);
        ASSERT_TRUE(first.LoadImage(ReadFixture(name)));
        const std::vector<uint8_t> png = first.EncodeToPNG();
        ASSERT_EQ(engine::image::DetectKind(png), engine::image::FileKind::Png);
        // The starting size is a placeholder, as LoadImage resizes the texture to the picture.
        Texture2D second(1, 1);
        ASSERT_TRUE(second.LoadImage(png));
        EXPECT_EQ(second.Width(), first.Width());
        EXPECT_EQ(second.Height(), first.Height());
        EXPECT_EQ(second.GetPixels32(), first.GetPixels32());
    }
}

TEST(ImageFiles, DecodedPixelsAreBottomRowFirstWithFileValues) {
    Texture2D t(1, 1);
    ASSERT_TRUE(t.LoadImage(ReadFixture("alpha_4x4.png")));
    ASSERT_EQ(t.Width(), 4);
    ASSERT_EQ(t.Height(), 4);
    EXPECT_EQ(t.Format(), engine::TextureFormat::RGBA32);
    const std::vector<Color32> pixels = t.GetPixels32();
    // Texture row y is file row 3 - y. Pixel (0, 0), for example, comes from file row 3 and must
    // be (0, 180, 200, 255).
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(pixels[y * 4 + x], Alpha4x4(x, 3 - y)) << x << "," << y;
}

TEST(ImageFiles, PaletteGreyAndSixteenBitBecomeRgba8) {
    struct Case {
        const char* file;
        std::vector<Color32> bottomRowFirst;
    };
    // Grey is copied into all three colour channels, and files without transparency get alpha 255.
    // The one-bit file has the pixels 1, 0, 1, 1, 0, 0, 0, 1, each stretched to 255 or 0.
    // Sixteen-bit channels are reduced to eight.
    const Case cases[] = {
        // Index 1 is green with tRNS alpha 0; rows are flipped.
        {"palette_2x2.png", {{0, 0, 255, 255}, {255, 0, 0, 255}, {255, 0, 0, 255}, {0, 255, 0, 0}}},
        {"grey_2x1.png", {{0, 0, 0, 255}, {200, 200, 200, 255}}},
        {"grey1_8x1.png",
         {{255, 255, 255, 255},
          {0, 0, 0, 255},
          {255, 255, 255, 255},
          {255, 255, 255, 255},
          {0, 0, 0, 255},
          {0, 0, 0, 255},
          {0, 0, 0, 255},
          {255, 255, 255, 255}}},
        {"grey_alpha_1x1.png", {{100, 100, 100, 50}}},
        {"rgba16_1x1.png", {{255, 128, 0, 127}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Texture2D t(1, 1);
        ASSERT_TRUE(t.LoadImage(ReadFixture(c.file)));
        EXPECT_EQ(t.GetPixels32(), c.bottomRowFirst);
    }
}

TEST(ImageFiles, BadDataFailsAndLeavesTheTextureAsItWas) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> jpegHead = ReadFixture("photo.jpg");
    // Forty bytes keep the JPEG signature, so the kind is still recognised and the failure comes
    // from the JPEG decoder.
    jpegHead.resize(40);
    // A Huffman table of 16 x 17 = 272 codes; a JPEG table holds at most 256.
    std::vector<uint8_t> bigTable = {0xFF, 0xD8, 0xFF, 0xC4, 0x01, 0x23, 0x00};
    // Sixteen counts of 17, one for each code length, followed by 272 symbols. The segment length
    // 0x0123 = 291 agrees with this: 2 for itself, 1 for the table id, 16 counts and 272 symbols.
    // The table is therefore complete in the data and is refused for its number of codes.
    bigTable.insert(bigTable.end(), 16, 17);
    bigTable.insert(bigTable.end(), 272, 1);
    bigTable.insert(bigTable.end(), {0xFF, 0xD9});
    const Case cases[] = {
        {"random bytes after a PNG signature", ReadFixture("corrupt.png")},
        {"PNG cut in half", ReadFixture("truncated.png")},
        {"PNG signature only", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}},
        {"JPEG cut short", jpegHead},
        {"JPEG Huffman table of too many codes", bigTable},
        {"unknown format", {'G', 'I', 'F', '8', '9', 'a', 0, 0}},
        {"no bytes", {}},
    };
    rendertest::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Texture2D t(3, 2);
        // One pixel is set apart so that a texture wiped or refilled by a failed load differs from
        // the copy taken below.
        t.SetPixel(1, 1, engine::Color(1, 0, 0, 1));
        const std::vector<Color32> before = t.GetPixels32();
        // The capture is shared by all cases, so it is emptied to make the count below belong to
        // this load alone.
        log.Clear();
        EXPECT_FALSE(t.LoadImage(c.bytes));
        EXPECT_EQ(t.Width(), 3);
        EXPECT_EQ(t.Height(), 2);
        EXPECT_EQ(t.GetPixels32(), before);
        // Each failure is reported exactly once, not once per decoding layer.
        EXPECT_EQ(log.Count(engine::LogType::Error), 1);
    }
}

TEST(ImageFiles, PngDeclaringAHugeSizeIsRefusedBeforeAllocating) {
    // A valid header claiming 100000 x 100000 pixels, no image data.
    std::vector<uint8_t> png = ReadFixture("single_1x1.png");
    // In a PNG the header chunk's type starts at byte 12, its width at 16 and its height at 20,
    // both big-endian. 0x000186A0 is 100000, and at 4 bytes per pixel that square would need 40
    // GB.
    png[16] = 0x00, png[17] = 0x01, png[18] = 0x86, png[19] = 0xA0;  // width
    png[20] = 0x00, png[21] = 0x01, png[22] = 0x86, png[23] = 0xA0;  // height
    // The checksum covers the chunk type and its data, 4 + 13 = 17 bytes from offset 12, and is
    // stored at byte 29. Without a new one the file could be refused for a bad checksum and the
    // size would go untested.
    const uLong crc = crc32(0, png.data() + 12, 17);
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    std::string error;
    EXPECT_FALSE(engine::image::DecodePng(png, &error));
    EXPECT_FALSE(error.empty());
}

// A few hundred bytes must not claim gigabytes of pixels.
TEST(ImageFiles, PicturesPastTheSizeLimitAreRefusedWithTheLimit) {
    // Returns the one-pixel fixture with another size written into its header and the checksum
    // renewed, so the declared size is what the decoder has to object to. The image data is left
    // as it was.
    auto png = [](uint32_t width, uint32_t height) {
        std::vector<uint8_t> bytes = ReadFixture("single_1x1.png");
        for (int i = 0; i < 4; ++i) {
            bytes[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
            bytes[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
        }
        const uLong crc = crc32(0, bytes.data() + 12, 17);
        for (int i = 0; i < 4; ++i) bytes[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        return bytes;
    };
    // Does the same for a JPEG, which has no checksum to renew. The parameters are 16 bits wide
    // because the format stores its sizes that way, so 60000 still fits.
    auto jpeg = [](uint16_t width, uint16_t height) {
        std::vector<uint8_t> bytes = ReadFixture("photo.jpg");
        // The search starts after the two-byte start marker. The bound keeps i + 8, the last byte
        // written, inside the data.
        for (size_t i = 2; i + 9 < bytes.size(); ++i) {
            // 0xC0 starts a baseline frame and 0xC2 a progressive one. After the marker come two
            // bytes of length and one of precision, then height before width, each with the high
            // byte first.
            if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
                bytes[i + 5] = static_cast<uint8_t>(height >> 8), bytes[i + 6] = static_cast<uint8_t>(height);
                bytes[i + 7] = static_cast<uint8_t>(width >> 8), bytes[i + 8] = static_cast<uint8_t>(width);
                break;
            }
        }
        return bytes;
    };
    // 8193 is one past the limit of 8192 and is tried once as a width and once as a height, which
    // shows that each side is checked by itself. The 8193 x 1 picture has few pixels, so a limit
    // on area alone would let it through.
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"PNG 8193 wide", png(8193, 1)},
        {"PNG 16384 square", png(16384, 16384)},
        {"JPEG 8193 high", jpeg(16, 8193)},
        {"JPEG 60000 wide", jpeg(60000, 8)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        std::string error;
        EXPECT_FALSE(engine::image::Decode(bytes, &error));
        // The message must name the limit, which also proves that the size caused the refusal and
        // not some other fault in the altered file.
        EXPECT_NE(error.find("8192 x 8192"), std::string::npos) << error;
    }
}

TEST(ImageFiles, JpegDecodesCloseToTheSourcePicture) {
    Texture2D picture(1, 1), photo(1, 1);
    ASSERT_TRUE(picture.LoadImage(ReadFixture("picture_64x32.png")));
    ASSERT_TRUE(photo.LoadImage(ReadFixture("photo.jpg")));
    // These are ASSERTs because the loop below indexes the photo's pixels by the picture's count.
    ASSERT_EQ(photo.Width(), 64);
    ASSERT_EQ(photo.Height(), 32);
    const auto a = picture.GetPixels32(), b = photo.GetPixels32();
    double error = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // JPEG has no alpha channel, so every decoded pixel must be opaque.
        EXPECT_EQ(b[i].a, 255);
        error += std::abs(a[i].r - b[i].r) + std::abs(a[i].g - b[i].g) + std::abs(a[i].b - b[i].b);
    }
    // JPEG is lossy, so the mean difference per colour channel is limited instead of asking for
    // equal pixels. For 64 x 32 pixels the sum may reach just under 2048 * 3 * 6 = 36864.
    EXPECT_LT(error / (a.size() * 3), 6.0);
}

TEST(ImageFiles, JpegEncodingDecodesAgain) {
    Texture2D picture(1, 1);
    ASSERT_TRUE(picture.LoadImage(ReadFixture("picture_64x32.png")));
    // Covers both ends of the quality range and a middle value. Only decoding and width are
    // checked, since quality 1 may change the colours a lot.
    for (int quality : {1, 75, 100}) {
        Texture2D again(1, 1);
        ASSERT_TRUE(again.LoadImage(picture.EncodeToJPG(quality))) << quality;
        EXPECT_EQ(again.Width(), 64);
    }
}

TEST(ImageFiles, Base64RecordHoldsTheFourByFour) {
    const std::vector<uint8_t> text = ReadFixture("alpha_4x4.json");
    const auto record = nlohmann::json::parse(text.begin(), text.end());
    Texture2D fromRecord(1, 1), fromFile(1, 1);
    // at() throws when the key is missing, which fails the test instead of passing an empty string
    // on to the decoder.
    ASSERT_TRUE(fromRecord.LoadImage(rendertest::DecodeBase64(record.at("m_Base64").get<std::string>())));
    ASSERT_TRUE(fromFile.LoadImage(ReadFixture("alpha_4x4.png")));
    EXPECT_EQ(fromRecord.GetPixels32(), fromFile.GetPixels32());
}

TEST(ImageFiles, ArgbTextureEncodesTheSamePixels) {
    Texture2D rgba(2, 2, engine::TextureFormat::RGBA32), argb(2, 2, engine::TextureFormat::ARGB32);
    // The first pixel has four different channel values, so any mix-up in channel order between
    // the two formats changes the result.
    const std::vector<Color32> pixels = {{1, 2, 3, 4}, {250, 0, 7, 255}, {0, 0, 0, 0}, {9, 99, 199, 128}};
    rgba.SetPixels32(pixels);
    argb.SetPixels32(pixels);
    // The encoded files must match byte for byte: the texture's own channel order must not show in
    // the PNG.
    EXPECT_EQ(argb.EncodeToPNG(), rgba.EncodeToPNG());
    Texture2D back(1, 1);
    ASSERT_TRUE(back.LoadImage(argb.EncodeToPNG()));
    EXPECT_EQ(back.GetPixels32(), pixels);
}

}  // namespace
