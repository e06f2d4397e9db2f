/*
 * Builds audio clips and mixer groups from files, bundle bytes or plain parameters. Sound data
 * goes through DecodeClip, which picks ReadWav or ReadOgg by signature; both fill a WavData with
 * whole interleaved frames, and FromPcm turns that into a clip. JSON stubs go through Silent
 * instead and get a length but no samples. The readers report bad data by a false result and an
 * error text, while the factories throw; the loaders at the end log the refusal and return null.
 */
#include "engine/audio/clip.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/base/log.h"
#include "engine/bundles/asset_loader.h"
#include "engine/formats/json_record.h"
#include "engine/resources/resources.h"
#include "engine/formats/text.h"

namespace engine::audio {
namespace {
// Sample frames × channels must stay an int for the mixer's arithmetic.
constexpr int kMaxSilentChannels = 8;
// INT_MAX / 8 is 268435455 frames, a little over 101 minutes at 44100 Hz.
constexpr int kMaxSilentSamples = INT_MAX / kMaxSilentChannels;
}  // namespace

// Leaves the sample data empty, so HasData is false and the mixer skips the clip, yet Length still
// works and a source can play through it in time. Zero or negative channels and frequency fall
// back to 1 and 44100, but too many channels throw. For example, 0.5 s at 44100 Hz gives 22050
// frames.
std::shared_ptr<Clip> Clip::Silent(std::string name, float length, int channels, int frequency) {
    auto c = std::make_shared<Clip>();
    c->SetName(std::move(name));
    if (channels > kMaxSilentChannels)
        throw ArgumentOutOfRangeException("a silent clip has at most " + std::to_string(kMaxSilentChannels) +
                                          " channels, not " + std::to_string(channels));
    c->m_Channels = channels > 0 ? channels : 1;
    c->m_Frequency = frequency > 0 ? frequency : 44100;
    // The sample count is an int: a length that does not fit is refused rather than wrapped.
    const double samples = length > 0 ? std::floor(double(length) * c->m_Frequency + 0.5) : 0.0;
    // An infinite length arrives here as infinity and is refused before the cast to int, which
    // would be undefined for it. A NaN length never gets this far as NaN: it fails the test above
    // and counts as zero samples.
    if (!(samples <= static_cast<double>(kMaxSilentSamples)))
        throw ArgumentOutOfRangeException("a silent clip of " + text::ToString(length) + " s at " +
                                          std::to_string(c->m_Frequency) + " Hz is longer than " +
                                          std::to_string(kMaxSilentSamples) + " samples");
    c->m_Samples = static_cast<int>(samples);
    return c;
}

std::shared_ptr<Clip> Clip::FromPcm(std::string name, std::vector<int16_t> pcm, int channels, int frequency) {
    // The channel test comes first so that the remainder is never taken by zero. Six values in
    // stereo make three frames; seven throw.
    if (channels <= 0 || frequency <= 0 || pcm.size() % static_cast<size_t>(channels) != 0)
        throw ArgumentException("Clip::FromPcm needs whole sample frames, channels > 0 and frequency > 0");
    auto c = std::make_shared<Clip>();
    c->SetName(std::move(name));
    c->m_Channels = channels;
    c->m_Frequency = frequency;
    // The frame count has to be taken before the move on the next line empties pcm.
    c->m_Samples = static_cast<int>(pcm.size() / static_cast<size_t>(channels));
    c->m_Pcm = std::move(pcm);
    return c;
}

namespace {

// Reads little-endian bytes whatever the host's order. The casts to uint8_t stop bytes above 0x7F
// from being sign-extended into the higher bits. There is no bounds check, so the caller must know
// that four bytes exist at this offset.
uint32_t U32(std::string_view b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t U16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

}  // namespace

// Walks the chunks that follow the 12-byte header, skipping unknown ones, and returns at the first
// data chunk, so the format chunk has to come before it. The output may be partly filled when the
// result is false, so use it only on success.
bool ReadWav(std::string_view b, WavData& out, std::string& error) {
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") {
        error = "not a RIFF/WAVE file";
        return false;
    }
    bool haveFormat = false;
    uint16_t bits = 0;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        std::string_view id = b.substr(at, 4);
        // Held in 64 bits so that adding a size near 4 GiB to the body offset cannot wrap and slip
        // past the bounds test below.
        uint64_t size = U32(b, at + 4);
        size_t body = at + 8;
        // A truncated last data chunk is common in the wild; other chunks must fit.
        if (body + size > b.size() && id != "data") {
            error = "chunk '" + std::string(id) + "' runs past the end of the file";
            return false;
        }
        if (id == "fmt ") {
            if (size < 16) {
                error = "format chunk too short";
                return false;
            }
            uint16_t format = U16(b, body);
            // The 40-byte minimum keeps the read at offset 24 inside the chunk. A shorter
            // extensible chunk keeps the tag 0xFFFE and is refused by the format test below.
            if (format == 0xFFFE && size >= 40) format = U16(b, body + 24);  // extensible: sub-format
            out.channels = U16(b, body + 2);
            uint32_t rate = U32(b, body + 4);
            bits = U16(b, body + 14);
            if (format != 1 || bits != 16) {
                error = "only 16-bit PCM is supported (format " + std::to_string(format) + ", " +
                        std::to_string(bits) + " bits)";
                return false;
            }
            if (out.channels < 1 || out.channels > 8 || rate == 0 || rate > 384000) {
                error = "bad channel count or sample rate";
                return false;
            }
            out.frequency = static_cast<int>(rate);
            haveFormat = true;
        } else if (id == "data") {
            // The frame division below relies on the channel count having been checked as 1 to 8,
            // which only the format chunk does.
            if (!haveFormat) {
                error = "data chunk before the format chunk";
                return false;
            }
            // Takes what is really there when the header claims more. With 1000 bytes claimed, 602
            // left and stereo frames of 4 bytes, 150 frames are read and the last 2 bytes are
            // dropped.
            size_t available = std::min<uint64_t>(size, b.size() - body);
            size_t frameBytes = 2u * static_cast<size_t>(out.channels);
            size_t frames = available / frameBytes;
            out.pcm.resize(frames * static_cast<size_t>(out.channels));
            for (size_t i = 0; i < out.pcm.size(); ++i)
                out.pcm[i] = static_cast<int16_t>(U16(b, body + 2 * i));
            return true;
        }
        // An odd size skips one pad byte: a 5-byte body at offset 20 puts the next chunk at 26.
        // Even an empty chunk moves on by its 8-byte header, so the loop ends.
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    error = haveFormat ? "no data chunk" : "no format chunk";
    return false;
}

namespace {

// About nine minutes of 44.1 kHz stereo; longer decoded clips are refused so
// a small crafted file cannot claim the memory of a huge one.
constexpr size_t kMaxDecodedValues = size_t{48} << 20;

// A read cursor for the Vorbis callbacks. It views the caller's bytes without copying, so they
// must outlive the decoding. The position never passes the end, which the subtraction in
// ReadMemory depends on.
struct MemoryStream {
    std::string_view bytes;
    size_t at = 0;
};

// Follows fread: it counts whole items, and a short or zero count marks the end of the data. With
// 10 bytes left, a request for five items of 4 bytes copies 8 bytes and returns 2.
size_t ReadMemory(void* ptr, size_t size, size_t count, void* source) {
    auto& m = *static_cast<MemoryStream*>(source);
    if (size == 0) return 0;
    size_t n = std::min(count, (m.bytes.size() - m.at) / size);
    std::memcpy(ptr, m.bytes.data() + m.at, n * size);
    m.at += n * size;
    return n;
}

// Any origin other than SEEK_SET and SEEK_CUR counts from the end. Landing exactly on the end is
// allowed; a target outside the data returns -1 and leaves the position as it was.
int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto& m = *static_cast<MemoryStream*>(source);
    ogg_int64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m.at)
                                            : static_cast<ogg_int64_t>(m.bytes.size());
    ogg_int64_t to = base + offset;
    if (to < 0 || to > static_cast<ogg_int64_t>(m.bytes.size())) return -1;
    m.at = static_cast<size_t>(to);
    return 0;
}

long TellMemory(void* source) {
    return static_cast<long>(static_cast<MemoryStream*>(source)->at);
}

std::string OggError(long code) {
    switch (code) {
        case OV_EREAD:
            return "read error";
        case OV_ENOTVORBIS:
            return "not Vorbis data";
        case OV_EVERSION:
            return "unsupported Vorbis version";
        case OV_EBADHEADER:
            return "bad Vorbis header";
        case OV_EFAULT:
            return "decoder fault";
        case OV_EBADLINK:
            return "corrupt stream link";
        case OV_EINVAL:
            return "invalid stream";
        default:
            return "decode error " + std::to_string(code);
    }
}

}  // namespace

// Opens the bytes through the memory callbacks, checks the format, then appends decoded blocks
// until the stream ends. As with ReadWav, the output can hold partial data after a failure.
bool ReadOgg(std::string_view bytes, WavData& out, std::string& error) {
    if (bytes.size() < 4 || bytes.substr(0, 4) != "OggS") {
        error = "not an Ogg file";
        return false;
    }
    MemoryStream stream{bytes};
    // The close callback is null because the stream is a local that owns nothing. Supplying seek
    // and tell makes the file seekable, which ov_pcm_total needs to give a length.
    ov_callbacks callbacks{&ReadMemory, &SeekMemory, nullptr, &TellMemory};
    OggVorbis_File file;
    if (int rc = ov_open_callbacks(&stream, &file, nullptr, 0, callbacks); rc < 0) {
        error = OggError(rc);
        return false;
    }
    // Declared only after the open has succeeded, so that each return from here on releases the
    // decoder state exactly once.
    struct Closer {
        OggVorbis_File* f;
        ~Closer() { ov_clear(f); }
    } closer{&file};

    const vorbis_info* info = ov_info(&file, -1);
    if (!info || info->channels < 1 || info->channels > 8 || info->rate < 1 || info->rate > 384000) {
        error = "bad channel count or sample rate";
        return false;
    }
    const int channels = info->channels;
    const long rate = info->rate;
    out.pcm.clear();
    ogg_int64_t total = ov_pcm_total(&file, -1);
    // The total is only a hint for reserving memory. When it is unknown or above the cap nothing
    // is reserved, and the check inside the loop still enforces the limit.
    if (total > 0 && static_cast<uint64_t>(total) * channels <= kMaxDecodedValues)
        out.pcm.reserve(static_cast<size_t>(total) * channels);

    char buffer[8192];
    int section = 0, firstSection = -1;
    for (;;) {
        // The arguments 0, 2, 1 ask for little-endian, two-byte, signed samples. The result counts
        // bytes, not samples, hence the halving below.
        long n = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
        if (n == 0) break;
        if (n == OV_HOLE) continue;  // a gap in the data; decoding resumes after it
        if (n < 0) {
            error = OggError(n);
            return false;
        }
        // A chained file moves to a new section at each link. The variable holds the last section
        // checked and starts at -1, so the first block is checked too and later blocks of the same
        // link skip the lookup.
        if (section != firstSection) {
            const vorbis_info* link = ov_info(&file, section);
            if (!link || link->channels != channels || link->rate != rate) {
                error = "chained streams change the channel count or sample rate";
                return false;
            }
            firstSection = section;
        }
        size_t values = static_cast<size_t>(n) / 2;
        // Tested before the resize, so the buffer never grows beyond 50331648 values.
        if (out.pcm.size() + values > kMaxDecodedValues) {
            error = "decoded clip is too long";
            return false;
        }
        size_t at = out.pcm.size();
        out.pcm.resize(at + values);
        std::memcpy(out.pcm.data() + at, buffer, values * 2);
    }
    // ov_read hands out whole frames, but keep the contract if a link ends oddly.
    out.pcm.resize(out.pcm.size() - out.pcm.size() % static_cast<size_t>(channels));
    out.channels = channels;
    out.frequency = static_cast<int>(rate);
    return true;
}

// Both readers deliver whole frames with a positive channel count and rate, so their output meets
// the conditions under which FromPcm would throw otherwise. A valid file with no samples still
// gives a clip, one whose HasData is false.
std::shared_ptr<Clip> DecodeClip(std::string name, std::string_view bytes, std::string& error) {
    WavData data;
    bool ok;
    if (bytes.substr(0, 4) == "OggS")
        ok = ReadOgg(bytes, data, error);
    else if (bytes.substr(0, 4) == "RIFF")
        ok = ReadWav(bytes, data, error);
    else {
        error = "neither a WAV nor an Ogg Vorbis file";
        ok = false;
    }
    if (!ok) return nullptr;
    return Clip::FromPcm(std::move(name), std::move(data.pcm), data.channels, data.frequency);
}

namespace {

std::string ReadFile(const std::filesystem::path& file, bool& ok) {
    std::ifstream in(file, std::ios::binary);
    ok = static_cast<bool>(in);
    return ok ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

// WAV and Ogg files alike: the signature decides, not the extension.
std::shared_ptr<Object> LoadSoundFile(const std::filesystem::path& file, const std::string& path) {
    bool ok = false;
    std::string bytes = ReadFile(file, ok);
    std::string error = "cannot read the file";
    std::shared_ptr<Clip> clip;
    // The preset error text survives only when the file could not be opened; a failed decode
    // replaces it. The clip is named after the resource path, extension included.
    if (ok) clip = DecodeClip(std::filesystem::path(path).filename().string(), bytes, error);
    if (!clip) Log::Error("Audio clip '" + path + "' refused: " + error);
    return clip;
}

// Missing keys take defaults: the file name, zero length, one channel and 44100 Hz. Zero channels
// or frequency are refused here, although Silent would replace them, and the negated length test
// also catches NaN. Exceptions from Silent end in the same catch, so an oversized stub is logged
// and gives null.
std::shared_ptr<Object> LoadClipStub(const std::filesystem::path& file, const std::string& path) {
    bool ok = false;
    std::string text = ReadFile(file, ok);
    try {
        json::Value v = json::Parse(text);
        if (!v.is_object()) throw ArgumentException("not a JSON object");
        std::string name = v.value("name", std::filesystem::path(path).filename().string());
        float length = v.value("length", 0.0f);
        int channels = v.value("channels", 1);
        int frequency = v.value("frequency", 44100);
        if (!(length >= 0) || channels < 1 || frequency < 1)
            throw ArgumentException("length, channels or frequency out of range");
        return Clip::Silent(std::move(name), length, channels, frequency);
    } catch (const std::exception& e) {
        Log::Error("Audio clip '" + path + "' refused: " + e.what());
        return nullptr;
    }
}

// The group starts out named after the file, and only a string under "name" replaces that; JSON of
// another shape still yields a group.
std::shared_ptr<Object> LoadMixerGroup(const std::filesystem::path& file, const std::string& path) {
    bool ok = false;
    std::string text = ReadFile(file, ok);
    auto group = std::make_shared<MixerGroup>();
    group->SetName(std::filesystem::path(path).filename().string());
    try {
        json::Value v = json::Parse(text);
        if (v.is_object() && v.contains("name") && v["name"].is_string()) group->SetName(v["name"]);
    } catch (const std::exception& e) {
        Log::Error("Mixer group '" + path + "' refused: " + e.what());
        return nullptr;
    }
    return group;
}

}  // namespace

// The variable exists so that its initialiser registers the bundle decoder during static
// initialisation. The view it decodes borrows the source's bytes, which only have to last for this
// call.
[[maybe_unused]] const bool s_BundleClips =
    bundles::AssetLoaders::Register<Clip>("clip", [](const bundles::AssetSource& source) {
        std::string error;
        std::string_view bytes(reinterpret_cast<const char*>(source.bytes.data()), source.bytes.size());
        auto clip = DecodeClip(source.name, bytes, error);
        if (!clip) Log::Error("Audio clip '" + source.path + "' refused: " + error);
        return clip;
    });

ENGINE_RESOURCE_LOADER(".wav", &LoadSoundFile);
ENGINE_RESOURCE_LOADER(".ogg", &LoadSoundFile);
ENGINE_RESOURCE_LOADER(".clip.json", &LoadClipStub);
ENGINE_RESOURCE_LOADER(".mixer.json", &LoadMixerGroup);

}  // namespace engine::audio
