// Where each engine system sits inside a frame phase: the `order` argument of
// FrameHooks::Register, lower first. Hooks left at 0 run in registration order.
//
// | phase     | order | system                  | why there                                          |
// |-----------|-------|-------------------------|----------------------------------------------------|
// | Input     | -100  | UI event system         | pointers reach UI and colliders before other input |
// |           |       |                         | hooks (audio) see the frame                        |
// | Render    | -1000 | overlay pass begin      | opens the immediate pass before anything draws     |
// | Render    | -500  | canvas placement/layout | rects settle before the renderer reads them        |
// | Render    | 0     | software renderer       | cameras and canvases, on the settled layout        |
// | Overlay   | -1001 | ads test screen         | its commands land before the pass closes           |
// | Overlay   | -1000 | overlay pass end        | closes the pass after every caller of the frame    |
// | Overlay   | 0     | software renderer       | draws the closed pass on top, then captures        |
// | Particles | 0     | particle systems        |                                                    |
// | Particles | 10    | line trails             | after the particles of the same frame              |
#pragma once

namespace engine::frame_order {

inline constexpr int kInputEventSystem = -100;

inline constexpr int kRenderOverlayBegin = -1000;
inline constexpr int kRenderLayout = -500;
inline constexpr int kRenderScene = 0;

inline constexpr int kOverlayEnd = -1000;
inline constexpr int kOverlayAdsTestScreen = kOverlayEnd - 1;
inline constexpr int kOverlayCompose = 0;

inline constexpr int kParticlesSystems = 0;
inline constexpr int kParticlesTrails = 10;

}  // namespace engine::frame_order
