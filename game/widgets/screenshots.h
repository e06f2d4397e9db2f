#pragma once
// Pictures the player made: an off-screen camera renders one frame into an
// image of the asked size and hands its PNG bytes to the listeners; the
// picture record keeps a PNG as Base64 in a one-member JSON object stored
// under a key followed by "Json".
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/events/action.h"

namespace engine {
class Camera;
class FieldVisitor;
class RenderTexture;
}  // namespace engine

class ScreenshotHandler : public engine::Behaviour {
public:
    static engine::Ref<ScreenshotHandler> Instance;
    static engine::Event<const std::vector<std::uint8_t>&> OnScreenshot;

    static void MakeScreenshot(int width, int height);

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnPostRender() override;

    engine::Ref<engine::Camera> m_Camera;
    bool m_ScreenshotNextFrame = false;

private:
    void Take(int width, int height);

    engine::Ref<engine::RenderTexture> m_Target;
};

class ScreenshotImage {
public:
    ScreenshotImage() = default;
    explicit ScreenshotImage(std::string base64) : m_Base64(std::move(base64)) {}

    const std::string& Base64() const { return m_Base64; }
    void JSONWrite(const std::string& saveKey) const;
    // A missing or malformed value leaves the record as it is.
    void JSONLoad(const std::string& saveKey);

    void Fields(engine::FieldVisitor& v);

private:
    std::string m_Base64;
};
