/*
 * Places an object in world space against a frame, either the camera's view or the device's safe
 * area, one axis at a time. Awake or Start, whichever awakeApply selects, calls SetAlignment,
 * which finds the camera, hands the current position to the static CalculatePosition and writes
 * the result back. CalculateOffsetForPosition works the other way and gives the offset that would
 * produce a known position. The static methods use no component fields, so other code can call
 * them with its own camera and values. Without a camera the object stays where it is.
 */
#include "framework/layout/alignment.h"

#include <cmath>

#include "engine/core/component_registry.h"
#include "engine/core/transform.h"
#include "engine/data/field_visitor.h"
#include "engine/render/screen.h"
#include "framework/core/get_screen.h"

namespace Zell {
namespace {

// Centre, lower left and upper right corner in world space. The alignment code reads x and y only.
struct Frame {
    engine::Vector3 c, min, max;
};

// The centre is the camera's own position, not a mean of the two corners.
Frame CameraFrame(const engine::Camera& camera) {
    return {camera.GetTransform().Position(), GetScreen::MinWorld(camera), GetScreen::MaxWorld(camera)};
}

// Converts the safe area from pixels to world points on each call, so the result follows the
// camera's present position and size. The centre is that of the safe rectangle: with x = 100 and
// width = 2200 it lies at pixel 1200, which need not be the middle of the screen.
Frame SafeAreaFrame(const engine::Camera& camera) {
    const engine::Rect safe = engine::Screen::SafeArea();
    return {camera.ScreenToWorldPoint(
                engine::Vector3(safe.x + safe.width * 0.5f, safe.y + safe.height * 0.5f, 0)),
            camera.ScreenToWorldPoint(engine::Vector3(safe.x, safe.y, 0)),
            camera.ScreenToWorldPoint(engine::Vector3(safe.x + safe.width, safe.y + safe.height, 0))};
}

// Gives the distance from the centre as a signed fraction of half the frame: value 6, centre 2 and
// edge 10 give 4 / 8 = 0.5. A frame with no extent gives 0 instead of dividing by zero.
float RelativeOffset(float value, float centre, float edge) {
    const float half = std::fabs(edge - centre);
    return half == 0 ? 0.0f : (value - centre) / half;
}

}  // namespace

void Alignment::Fields(engine::FieldVisitor& v) {
    v("awakeApply", awakeApply);
    v("relative", relative);
    v("vAlign", vAlign);
    v("hAlign", hAlign);
    v("xOffset", xOffset);
    v("yOffset", yOffset);
}

// Awake and Start test the same flag in opposite ways, so just one of them applies the alignment.
void Alignment::Awake() {
    if (awakeApply) SetAlignment();
}

void Alignment::Start() {
    if (!awakeApply) SetAlignment();
}

// The offsets are added to the frame and not to the old position, so calling this again with the
// same camera view and fields doesn't make the object drift.
void Alignment::SetAlignment() {
    auto camera = GetScreen::FindCamera();
    if (!camera) return;
    auto& t = GetTransform();
    // The relative flag outranks hAlign and vAlign, even when they are none, and both offsets then
    // count as fractions of half the view.
    const auto h = relative ? hAlignment::centerRelative : hAlign;
    const auto v = relative ? vAlignment::centerRelative : vAlign;
    t.SetPosition(CalculatePosition(t.Position(), *camera, h, v, xOffset, yOffset));
}

void Alignment::GetRelativePosition() {
    auto camera = GetScreen::FindCamera();
    if (!camera) return;
    // Offsets of the relative kind, so the object stays where it is once
    // the alignments become relative.
    const auto h = hAlign == hAlignment::none ? hAlign : hAlignment::centerRelative;
    const auto v = vAlign == vAlignment::none ? vAlign : vAlignment::centerRelative;
    // Measured from where the object stands now; the old xOffset and yOffset aren't read, and the
    // object itself isn't moved.
    const auto offset = CalculateOffsetForPosition(GetTransform().Position(), *camera, h, v);
    xOffset = offset.x;
    yOffset = offset.y;
    hAlign = hAlignment::centerRelative;
    vAlign = vAlignment::centerRelative;
}

// Starts from the current position, so z and an axis set to none pass through unchanged. Edge and
// centre offsets are world units with positive values toward right and up: in a view from x = -8
// to 8, right with offset -1 gives 7, and a positive offset would push the object past the edge.
engine::Vector3 Alignment::CalculatePosition(engine::Vector3 current, const engine::Camera& camera,
                                             hAlignment horizontal, vAlignment vertical, float xOffset,
                                             float yOffset) {
    const Frame f = CameraFrame(camera);
    engine::Vector3 p = current;
    switch (horizontal) {
        case hAlignment::left:
            p.x = f.min.x + xOffset;
            break;
        case hAlignment::center:
            p.x = f.c.x + xOffset;
            break;
        case hAlignment::right:
            p.x = f.max.x + xOffset;
            break;
        // Here the offset is a fraction of half the view: centre 0, right edge 8 and offset 0.5
        // give x = 4, while 1 and -1 reach the edges. The same offset therefore suits different
        // view widths.
        case hAlignment::centerRelative:
            p.x = f.c.x + std::fabs(f.max.x - f.c.x) * xOffset;
            break;
        case hAlignment::none:
            break;
    }
    // The vertical axis is worked out independently, so a side, a centre and a relative kind can
    // be mixed.
    switch (vertical) {
        case vAlignment::top:
            p.y = f.max.y + yOffset;
            break;
        case vAlignment::center:
            p.y = f.c.y + yOffset;
            break;
        case vAlignment::bottom:
            p.y = f.min.y + yOffset;
            break;
        case vAlignment::centerRelative:
            p.y = f.c.y + std::fabs(f.max.y - f.c.y) * yOffset;
            break;
        case vAlignment::none:
            break;
    }
    return p;
}

// Inverse of CalculatePosition for the same camera and kinds: x = 7 with the right edge at 8 gives
// -1, which CalculatePosition turns back into 7. A new kind has to be added to both methods to
// keep them paired.
engine::Vector2 Alignment::CalculateOffsetForPosition(engine::Vector3 position, const engine::Camera& camera,
                                                      hAlignment horizontal, vAlignment vertical) {
    const Frame f = CameraFrame(camera);
    engine::Vector2 o;
    switch (horizontal) {
        case hAlignment::left:
            o.x = position.x - f.min.x;
            break;
        case hAlignment::center:
            o.x = position.x - f.c.x;
            break;
        case hAlignment::right:
            o.x = position.x - f.max.x;
            break;
        case hAlignment::centerRelative:
            o.x = RelativeOffset(position.x, f.c.x, f.max.x);
            break;
        case hAlignment::none:
            break;
    }
    switch (vertical) {
        case vAlignment::top:
            o.y = position.y - f.max.y;
            break;
        case vAlignment::center:
            o.y = position.y - f.c.y;
            break;
        case vAlignment::bottom:
            o.y = position.y - f.min.y;
            break;
        // The top edge serves as the reference, matching the half height that CalculatePosition
        // multiplies by.
        case vAlignment::centerRelative:
            o.y = RelativeOffset(position.y, f.c.y, f.max.y);
            break;
        case vAlignment::none:
            break;
    }
    return o;
}

ENGINE_COMPONENT(Alignment, "Zell::Alignment");

namespace Utility {

// The quoted names are what the visitor sees; they are separate from the C++ names and must be
// changed with care.
void SafeAreaAlignment::Fields(engine::FieldVisitor& v) {
    v("awakeApply", awakeApply);
    v("relativeSafeArea", relativeSafeArea);
    v("vAlign", vAlign);
    v("hAlign", hAlign);
    v("xOffset", xOffset);
    v("yOffset", yOffset);
}

void SafeAreaAlignment::Awake() {
    if (awakeApply) SetAlignment();
}

void SafeAreaAlignment::Start() {
    if (!awakeApply) SetAlignment();
}

// Unlike Alignment, no flag replaces the kinds here; relativeSafeArea changes only the frame they
// are measured from.
void SafeAreaAlignment::SetAlignment() {
    auto camera = GetScreen::FindCamera();
    if (!camera) return;
    auto& t = GetTransform();
    t.SetPosition(
        CalculatePosition(t.Position(), *camera, hAlign, vAlign, xOffset, yOffset, relativeSafeArea));
}

engine::Vector3 SafeAreaAlignment::CalculatePosition(engine::Vector3 current, const engine::Camera& camera,
                                                     hAlignment horizontal, vAlignment vertical,
                                                     float xOffset, float yOffset, bool relativeSafeArea) {
    // If the view's left edge is x = -8 and the safe area's is -7, left with offset 1 gives -6
    // with relativeSafeArea and -7 without it.
    const Frame f = relativeSafeArea ? SafeAreaFrame(camera) : CameraFrame(camera);
    engine::Vector3 p = current;
    switch (horizontal) {
        case hAlignment::left:
            p.x = f.min.x + xOffset;
            break;
        case hAlignment::center:
            p.x = f.c.x + xOffset;
            break;
        case hAlignment::right:
            p.x = f.max.x + xOffset;
            break;
        case hAlignment::none:
            break;
    }
    switch (vertical) {
        case vAlignment::top:
            p.y = f.max.y + yOffset;
            break;
        case vAlignment::center:
            p.y = f.c.y + yOffset;
            break;
        case vAlignment::bottom:
            p.y = f.min.y + yOffset;
            break;
        case vAlignment::none:
            break;
    }
    return p;
}

// Pairs with CalculatePosition when relativeSafeArea is false, since both then measure from the
// camera's frame.
engine::Vector2 SafeAreaAlignment::CalculateOffsetForPosition(engine::Vector3 position,
                                                              const engine::Camera& camera,
                                                              hAlignment horizontal, vAlignment vertical) {
    const Frame f = CameraFrame(camera);
    engine::Vector2 o;
    switch (horizontal) {
        case hAlignment::left:
            o.x = position.x - f.min.x;
            break;
        case hAlignment::center:
            o.x = position.x - f.c.x;
            break;
        case hAlignment::right:
            o.x = position.x - f.max.x;
            break;
        case hAlignment::none:
            break;
    }
    switch (vertical) {
        case vAlignment::top:
            o.y = position.y - f.max.y;
            break;
        case vAlignment::center:
            o.y = position.y - f.c.y;
            break;
        case vAlignment::bottom:
            o.y = position.y - f.min.y;
            break;
        case vAlignment::none:
            break;
    }
    return o;
}

ENGINE_COMPONENT(SafeAreaAlignment, "Zell::Utility::SafeAreaAlignment");

}  // namespace Utility
}  // namespace Zell
