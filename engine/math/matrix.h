#pragma once
// 4x4 float matrix acting on column vectors (p' = M * p).
#include "engine/math/quat.h"
#include "engine/math/vector.h"

namespace engine {

struct Matrix4x4 {
    // m[row][column]
    float m[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};

    float& operator()(int row, int column) { return m[row][column]; }
    float operator()(int row, int column) const { return m[row][column]; }

    static Matrix4x4 Identity();
    static Matrix4x4 Zero() { return {}; }
    static Matrix4x4 Translate(const Vector3& t);
    static Matrix4x4 Rotate(const Quat& q);
    static Matrix4x4 Scale(const Vector3& s);
    // Translation * rotation * scale.
    static Matrix4x4 TRS(const Vector3& t, const Quat& r, const Vector3& s);
    // Maps the box to the [-1, 1] cube.
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);

    Vector4 GetRow(int i) const { return {m[i][0], m[i][1], m[i][2], m[i][3]}; }
    Vector4 GetColumn(int i) const { return {m[0][i], m[1][i], m[2][i], m[3][i]}; }
    void SetRow(int i, const Vector4& v);
    void SetColumn(int i, const Vector4& v);
    Vector3 GetPosition() const { return {m[0][3], m[1][3], m[2][3]}; }

    float Determinant() const;
    // The zero matrix when singular.
    Matrix4x4 Inverse() const;
    Matrix4x4 Transpose() const;
    bool IsIdentity() const;

    // With the projective divide.
    Vector3 MultiplyPoint(const Vector3& p) const;
    // Affine: ignores the bottom row.
    Vector3 MultiplyPoint3x4(const Vector3& p) const;
    // Direction: ignores translation.
    Vector3 MultiplyVector(const Vector3& v) const;
};

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
Vector4 operator*(const Matrix4x4& a, const Vector4& v);
bool operator==(const Matrix4x4& a, const Matrix4x4& b);

}  // namespace engine
