/*
 * Turns a request for a picture into PNG bytes in two steps. The static call arms the handler held
 * in Instance with a temporary render texture and switches its camera on; after the camera has
 * drawn, OnPostRender reads the pixels, encodes them and switches the camera off.
 * m_ScreenshotNextFrame and m_Target carry the request between the steps. The picture record works
 * apart from the handler and moves its text to and from the key-value store.
 */
#include "game/widgets/screenshots.h"

#include "engine/base/log.h"
#include "engine/base/static_reset.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_object.h"
#include "engine/data/field_visitor.h"
#include "engine/formats/json_record.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture.h"
#include "engine/store/key_value_store.h"

engine::Ref<ScreenshotHandler> ScreenshotHandler::Instance;
engine::Event<const std::vector<std::uint8_t>&> ScreenshotHandler::OnScreenshot;

ENGINE_COMPONENT(ScreenshotHandler, "ScreenshotHandler");
ENGINE_STATIC_RESET([] {
    ScreenshotHandler::Instance.Reset();
    ScreenshotHandler::OnScreenshot.Clear();
});

void ScreenshotHandler::Fields(engine::FieldVisitor& v) { v("m_Camera", m_Camera); }

void ScreenshotHandler::Awake() {
    Instance = engine::Ref<ScreenshotHandler>(this);
    // The camera sleeps between requests. A request already pending keeps it on, because switching
    // it off here would leave that picture undrawn.
    if (m_Camera && !m_ScreenshotNextFrame) m_Camera->GetSceneObject().SetActive(false);
}

void ScreenshotHandler::MakeScreenshot(int width, int height) {
    if (!Instance) {
        engine::Log::Error("MakeScreenshot: no ScreenshotHandler in the scene");
        return;
    }
    Instance->Take(width, height);
}

void ScreenshotHandler::Take(int width, int height) {
    if (!m_Camera) {
        engine::Log::Error("MakeScreenshot: ScreenshotHandler has no camera");
        return;
    }
    // A second request before the camera drew replaces the first one's texture.
    if (m_Target) engine::RenderTexture::ReleaseTemporary(m_Target);
    // Held from here until OnPostRender has encoded the picture and releases it.
    m_Target = engine::RenderTexture::GetTemporary(width, height, 16);
    m_Camera->SetTargetTexture(m_Target);
    m_ScreenshotNextFrame = true;
    m_Camera->GetSceneObject().SetActive(true);
}

void ScreenshotHandler::OnPostRender() {
    if (!m_ScreenshotNextFrame || !m_Target) return;
    m_ScreenshotNextFrame = false;
    const int w = m_Target->Width();
    const int h = m_Target->Height();
    // ReadPixels takes its pixels from the active render texture, which is shared state, so the
    // previous one is remembered and put back afterwards.
    const engine::Ref<engine::RenderTexture> previous = engine::RenderTexture::Active();
    engine::RenderTexture::SetActive(m_Target);
    engine::Texture2D image(w, h, engine::TextureFormat::ARGB32, false);
    image.ReadPixels(engine::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), 0, 0);
    image.Apply();
    engine::RenderTexture::SetActive(previous);
    const std::vector<std::uint8_t> png = image.EncodeToPNG();
    // Listeners get a reference to a local buffer and must copy the bytes to keep them after the
    // call.
    if (OnScreenshot.Count() > 0) OnScreenshot.Invoke(png);
    engine::RenderTexture::ReleaseTemporary(m_Target);
    m_Target.Reset();
    if (m_Camera) {
        m_Camera->SetTargetTexture({});
        m_Camera->GetSceneObject().SetActive(false);
    }
    engine::Log::Info("Screenshot created!");
}

void ScreenshotImage::Fields(engine::FieldVisitor& v) { v("m_Base64", m_Base64); }

void ScreenshotImage::JSONWrite(const std::string& saveKey) const {
    engine::Store().SetString(saveKey + "Json", engine::json::ToJson(*this));
}

void ScreenshotImage::JSONLoad(const std::string& saveKey) {
    const std::string key = saveKey + "Json";
    auto& store = engine::Store();
    // A key that was never written is normal and stays silent; the warning below is for a stored
    // value that can't be used.
    if (!store.HasKey(key)) return;
    const std::string text = store.GetString(key, "");
    try {
        const engine::json::Value value = engine::json::Parse(text);
        if (value.is_object() && value.contains("m_Base64") && value["m_Base64"].is_string()) {
            m_Base64 = value["m_Base64"].get<std::string>();
            return;
        }
    } catch (const std::exception&) {
    }
    // Reached both when parsing throws and when valid JSON has the wrong shape, such as an array
    // or a numeric m_Base64.
    engine::Log::Warning("ScreenshotImage: the picture record under \"" + key + "\" is malformed; kept as it was");
}
