#include "engine/audio/clip.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/base/log.h"
#include "engine/formats/json_record.h"
#include "engine/resources/resources.h"

namespace engine::audio {

std::shared_ptr<Clip> Clip::Silent(std::string name, float length, int channels, int frequency) {
    auto c = std::make_shared<Clip>();
    c->SetName(std::move(name));
    c->m_Channels = channels > 0 ? channels : 1;
    c->m_Frequency = frequency > 0 ? frequency : 44100;
    c->m_Samples = length > 0 ? static_cast<int>(length * static_cast<float>(c->m_Frequency) + 0.5f) : 0;
    return c;
}

std::shared_ptr<Clip> Clip::FromPcm(std::string name, std::vector<int16_t> pcm, int channels, int frequency) {
    if (channels <= 0 || frequency <= 0 || pcm.size() % static_cast<size_t>(channels) != 0)
        throw ArgumentException("Clip::FromPcm needs whole sample frames, channels > 0 and frequency > 0");
    auto c = std::make_shared<Clip>();
    c->SetName(std::move(name));
    c->m_Channels = channels;
    c->m_Frequency = frequency;
    c->m_Samples = static_cast<int>(pcm.size() / static_cast<size_t>(channels));
    c->m_Pcm = std::move(pcm);
    return c;
}

namespace {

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
            if (!haveFormat) {
                error = "data chunk before the format chunk";
                return false;
            }
            size_t available = std::min<uint64_t>(size, b.size() - body);
            size_t frameBytes = 2u * static_cast<size_t>(out.channels);
            size_t frames = available / frameBytes;
            out.pcm.resize(frames * static_cast<size_t>(out.channels));
            for (size_t i = 0; i < out.pcm.size(); ++i)
                out.pcm[i] = static_cast<int16_t>(U16(b, body + 2 * i));
            return true;
        }
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    error = haveFormat ? "no data chunk" : "no format chunk";
    return false;
}

namespace {

std::string ReadFile(const std::filesystem::path& file, bool& ok) {
    std::ifstream in(file, std::ios::binary);
    ok = static_cast<bool>(in);
    return ok ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

std::shared_ptr<Object> LoadWav(const std::filesystem::path& file, const std::string& path) {
    bool ok = false;
    std::string bytes = ReadFile(file, ok);
    WavData wav;
    std::string error;
    if (!ok) error = "cannot read the file";
    if (!ok || !ReadWav(bytes, wav, error)) {
        Log::Error("Audio clip '" + path + "' refused: " + error);
        return nullptr;
    }
    return Clip::FromPcm(std::filesystem::path(path).filename().string(), std::move(wav.pcm), wav.channels,
                         wav.frequency);
}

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

ENGINE_RESOURCE_LOADER(".wav", &LoadWav);
ENGINE_RESOURCE_LOADER(".clip.json", &LoadClipStub);
ENGINE_RESOURCE_LOADER(".mixer.json", &LoadMixerGroup);

}  // namespace engine::audio
