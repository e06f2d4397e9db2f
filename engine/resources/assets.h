#pragma once
// Asset types the resources folder provides by itself: texts, object
// templates and data records.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class FieldVisitor;
class SceneObject;

// A .txt, .json, .xml, .bytes (or other text) file.
class TextAsset : public Object {
public:
    TextAsset() = default;
    explicit TextAsset(std::string bytes) : m_Bytes(std::move(bytes)) {}
    const std::string& Text() const { return m_Bytes; }
    std::vector<uint8_t> Bytes() const { return {m_Bytes.begin(), m_Bytes.end()}; }
    // The raw bytes without a copy.
    const std::string& Data() const { return m_Bytes; }

private:
    std::string m_Bytes;
};

// A record loaded from data ("<path>.asset.json" or a plain "<path>.json").
// Subclasses declare their fields and register with ENGINE_DATA_ASSET.
class DataAsset : public Object {
public:
    virtual void Fields(FieldVisitor&) {}
};

// An object hierarchy to copy with Instantiate ("<path>.template.json").
// The prototype belongs to no scene and is kept inactive, so it never gets
// hooks; copies take the active flag the file gives the root.
class Template : public Object {
public:
    Template(std::shared_ptr<SceneObject> root, bool rootActive);
    ~Template() override;

    SceneObject& Root() const { return *m_Root; }
    Ref<SceneObject> RootRef() const { return Ref<SceneObject>(m_Root); }
    bool RootActive() const { return m_RootActive; }

private:
    std::shared_ptr<SceneObject> m_Root;
    bool m_RootActive;
};

}  // namespace engine
