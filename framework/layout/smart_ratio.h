#pragma once
// Corrects an orthographic camera's size once for screens wider or narrower
// than the design aspect, then removes itself.
#include <vector>

#include "engine/core/component.h"

namespace Zell {

class SmartAspectRatio : public engine::Behaviour {
public:
    struct Aspect {
        Aspect() = default;
        Aspect(int x_, int y_, float fraction) : x(x_), y(y_), type(fraction) {}
        void Fields(engine::FieldVisitor& v);
        // x / y to two decimals, cut toward zero; a sentinel below every ratio when y is 0.
        float Value() const;

        int x = 0;
        int y = 0;
        // 0 keeps the design height, 2 the design width.
        float type = 0;
    };

    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;

    static float SizeForAspect(float size, float aspect, float fraction, float defaultAspect);

    int defaultAspectX = 16;
    int defaultAspectY = 9;
    std::vector<Aspect> aspects{{13, 6, 1},  {37, 18, 1}, {18, 9, 1}, {16, 9, 0},
                                {17, 10, 2}, {16, 10, 2}, {3, 2, 1},  {4, 3, 1}};
};

}  // namespace Zell
