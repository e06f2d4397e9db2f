#pragma once
// Shortcut tweens on transforms and rect transforms, and the vector tweens
// they are made of (usable on any getter and setter).
//
// Every transform shortcut makes the transform its target, so a destroyed
// transform ends the tween quietly (safe mode).
#include <vector>

#include "engine/math/quat.h"
#include "engine/math/vector.h"
#include "engine/tween/tween.h"

namespace engine {
class Transform;
class RectTransform;
}  // namespace engine

namespace engine::tween {

enum class RotateMode {
    Shortest,  // each Euler target normalised, the short way round
    Exact,     // the exact Euler difference: 360 spins a full turn
};
enum class PathType { Linear, CatmullRom };
enum class PathMode { Full3D };

// ---- on any Vector3 getter/setter ----

// Oscillates about the start and ends exactly on it; ignores the ease.
Tweener<Vector3> Punch(Getter<Vector3> getter, Setter<Vector3> setter, Vector3 punch, float duration,
                       int vibrato = 10, float elasticity = 1.0f);
// x and z straight to the end, y with `jumps` arcs of height `power` on top.
Tweener<Vector3> Jump(Getter<Vector3> getter, Setter<Vector3> setter, Vector3 end, float power, int jumps,
                      float duration);
// The current value is waypoint 0; constant speed along the path.
Tweener<Vector3> PathTo(Getter<Vector3> getter, Setter<Vector3> setter, std::vector<Vector3> waypoints,
                        float duration, PathType type = PathType::Linear, int resolution = 10);
// Euler angles in degrees.
Tweener<Vector3> RotateTo(Getter<Vector3> getter, Setter<Vector3> setter, Vector3 end, float duration,
                          RotateMode mode = RotateMode::Shortest);

// ---- transforms ----

Tweener<Vector3> Move(Transform& t, Vector3 end, float duration);
Tweener<float> MoveX(Transform& t, float end, float duration);
Tweener<float> MoveY(Transform& t, float end, float duration);
Tweener<float> MoveZ(Transform& t, float end, float duration);
Tweener<Vector3> LocalMove(Transform& t, Vector3 end, float duration);
Tweener<float> LocalMoveX(Transform& t, float end, float duration);
Tweener<float> LocalMoveY(Transform& t, float end, float duration);
Tweener<float> LocalMoveZ(Transform& t, float end, float duration);
Tweener<Vector3> Rotate(Transform& t, Vector3 euler, float duration, RotateMode mode = RotateMode::Shortest);
Tweener<Vector3> LocalRotate(Transform& t, Vector3 euler, float duration,
                             RotateMode mode = RotateMode::Shortest);
// Slerps the world rotation the shortest way.
Tweener<Quat> RotateQuat(Transform& t, Quat end, float duration);
Tweener<Vector3> Scale(Transform& t, Vector3 end, float duration);
Tweener<Vector3> Scale(Transform& t, float end, float duration);
Tweener<float> ScaleX(Transform& t, float end, float duration);
Tweener<float> ScaleY(Transform& t, float end, float duration);
Tweener<float> ScaleZ(Transform& t, float end, float duration);
// Local position, local scale and local Euler angles.
Tweener<Vector3> PunchPosition(Transform& t, Vector3 punch, float duration, int vibrato = 10,
                               float elasticity = 1.0f);
Tweener<Vector3> PunchScale(Transform& t, Vector3 punch, float duration, int vibrato = 10,
                            float elasticity = 1.0f);
Tweener<Vector3> PunchRotation(Transform& t, Vector3 punch, float duration, int vibrato = 10,
                               float elasticity = 1.0f);
Tweener<Vector3> Path(Transform& t, std::vector<Vector3> waypoints, float duration,
                      PathType type = PathType::Linear, PathMode mode = PathMode::Full3D,
                      int resolution = 10);
Tweener<Vector3> LocalPath(Transform& t, std::vector<Vector3> waypoints, float duration,
                           PathType type = PathType::Linear, PathMode mode = PathMode::Full3D,
                           int resolution = 10);
// World position.
Tweener<Vector3> Jump(Transform& t, Vector3 end, float power, int jumps, float duration);

Tweener<Vector2> AnchorPos(RectTransform& t, Vector2 end, float duration);
Tweener<float> AnchorPosX(RectTransform& t, float end, float duration);
Tweener<float> AnchorPosY(RectTransform& t, float end, float duration);

}  // namespace engine::tween
