/*
 * Builds clips from JSON text and keeps length, event order and version in step as content is
 * added. The resource loader reads a file and passes its text to FromJson, which fills a plain
 * Data record through its field visitor. FromJson then feeds that record through the same Add and
 * Set methods that code-built clips use. Those methods raise the length, sort by time or bump the
 * version, so FromJson applies an explicit length after them.
 */
#include "engine/anim/clip.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/base/log.h"
#include "engine/data/json_fields.h"
#include "engine/data/object_builder.h"
#include "engine/formats/json_record.h"
#include "engine/resources/resources.h"

namespace engine::anim {

const Ref<Object>* ReferenceCurve::At(float time) const {
    if (keys.empty()) return nullptr;
    const ReferenceKey* found = &keys.front();
    for (const ReferenceKey& k : keys) {
        if (k.time > time) break;
        found = &k;
    }
    return &found->value;
}

void Clip::AddCurve(CurveBinding binding, AnimationCurve curve) {
    // Read before the move below empties the curve. The length only grows here, so a shorter curve
    // never cuts the clip.
    if (!curve.Keys().empty()) m_Length = std::max(m_Length, curve.Keys().back().time);
    m_Curves.push_back({std::move(binding), std::move(curve)});
    ++m_Version;
}

void Clip::AddReferenceCurve(CurveBinding binding, std::vector<ReferenceKey> keys) {
    // Stable, so keys with equal times keep the order given, and At returns the last of them.
    std::stable_sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
    if (!keys.empty()) m_Length = std::max(m_Length, keys.back().time);
    m_ReferenceCurves.push_back({std::move(binding), std::move(keys)});
    ++m_Version;
}

void Clip::SetEvents(std::vector<AnimationEvent> events) {
    std::stable_sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.time < b.time; });
    m_Events = std::move(events);
    ++m_Version;
}

void Clip::AddEvent(AnimationEvent event) {
    // Works on a copy and goes through SetEvents, which puts the new event after existing ones
    // with the same time and bumps the version once.
    auto events = m_Events;
    events.push_back(std::move(event));
    SetEvents(std::move(events));
}

struct Clip::Data {
    std::string name;
    // Negative means no length was given; zero counts as an explicit length.
    float length = -1;
    float frameRate = 60;
    bool loop = false;
    std::vector<FloatCurve> curves;
    std::vector<ReferenceCurve> referenceCurves;
    std::vector<AnimationEvent> events;

    void Fields(FieldVisitor& v) {
        v("name", name);
        v("length", length);
        v("frameRate", frameRate);
        v("loop", loop);
        v("curves", curves);
        v("referenceCurves", referenceCurves);
        v("events", events);
    }
};

namespace {

// Asset references in clip files: "res:..." or "data:...".
class ClipReadContext final : public data::JsonReadContext {
public:
    explicit ClipReadContext(std::string name) : m_Name(std::move(name)) {}
    bool WantsUnknownFields() const override { return true; }
    void UnknownField(const data::FieldPath& p) override {
        Log::Warning("Animation clip '" + m_Name + "': unknown field " + p.ToString());
    }
    void WrongKind(const data::FieldPath& p, const FieldRef&) override {
        Log::Warning("Animation clip '" + m_Name + "': value of the wrong kind at " + p.ToString());
    }
    void Reference(const data::FieldPath& p, const FieldRef& field,
                   const nlohmann::ordered_json& v) override {
        // Null is a valid way to say "no asset", so it gets no warning.
        if (v.is_null()) return;
        if (!v.is_string() || !data::ResolveAssetReference(v.get<std::string>(), field))
            Log::Warning("Animation clip '" + m_Name + "': unresolved reference at " + p.ToString());
    }

private:
    std::string m_Name;
};

}  // namespace

std::shared_ptr<Clip> Clip::FromJson(const std::string& text, const std::string& name) {
    json::Value v = json::Parse(text);
    if (!v.is_object()) throw ArgumentException("an animation clip is a JSON object");
    Data d;
    // Set before the read, so a name in the text replaces it.
    d.name = name;
    ClipReadContext context(name);
    data::FieldPath path;
    data::ReadRecord(v, MakeFieldRef(d), context, path);
    auto clip = std::make_shared<Clip>();
    clip->SetName(d.name);
    clip->m_FrameRate = d.frameRate > 0 ? d.frameRate : 60;
    clip->m_Loop = d.loop;
    for (auto& c : d.curves) clip->AddCurve(std::move(c.binding), std::move(c.curve));
    for (auto& c : d.referenceCurves) clip->AddReferenceCurve(std::move(c.binding), std::move(c.keys));
    clip->SetEvents(std::move(d.events));
    // Comes last because the Add calls raise the length. With keys ending at 2.0, a given length
    // of 1.5 yields 1.5, and no given length yields 2.0.
    if (d.length >= 0) clip->m_Length = d.length;
    return clip;
}

namespace {

// Exceptions from parsing end here as a log entry and null. The clip's initial name is the last
// part of the resource path, so "Anim/Bird" gives "Bird".
std::shared_ptr<Object> LoadClipFile(const std::filesystem::path& file, const std::string& path) {
    std::ifstream in(file, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    try {
        return Clip::FromJson(text, std::filesystem::path(path).filename().string());
    } catch (const std::exception& e) {
        Log::Error("Animation clip '" + path + "': " + e.what());
        return nullptr;
    }
}

}  // namespace

ENGINE_RESOURCE_LOADER(".anim.json", &LoadClipFile);

}  // namespace engine::anim
