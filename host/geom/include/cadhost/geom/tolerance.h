#pragma once

namespace cad {

// How close two points or two directions must be to count as equal. A
// default-constructed Tolerance is the host's global default: 1e-10 drawing
// units for points and 1e-10 for (unit) vectors, as CAD hosts use.
struct Tolerance {
    double equalPoint = 1e-10;
    double equalVector = 1e-10;

    static constexpr double kDefaultEqualPoint = 1e-10;
    static constexpr double kDefaultEqualVector = 1e-10;
};

}  // namespace cad
