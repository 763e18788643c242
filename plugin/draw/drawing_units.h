#pragma once

#include <optional>

namespace chvt {

// Units of the profile drawing, in this one place. One drawing unit is one
// metre of station; a scale 1:n puts n metres on 1000 millimetres of paper.
// Each conversion keeps the one order of operations the drawing has always
// used, so that every drawn number stays the same to the last bit.

// Drawing units of one paper millimetre at the length scale 1:`lengthScale`
// (the paper factor).
constexpr double PaperFactor(int lengthScale) { return lengthScale / 1000.0; }

// Paper millimetres of one drawing unit at the length scale (what a plot to
// scale is made with).
constexpr double PaperMillimetresPerUnit(int lengthScale) { return 1000.0 / lengthScale; }

// `millimetres` on paper in drawing units for a text height.
constexpr double TextHeightInDrawing(int lengthScale, double millimetres) { return lengthScale * millimetres / 1000.0; }

// `metres` (along the stations or of height) on paper at the scale
// 1:`denominator`, in millimetres, and back.
constexpr double ToPaperMillimetres(double metres, int denominator) { return metres * 1000.0 / denominator; }
constexpr double FromPaperMillimetres(double millimetres, int denominator) {
    return denominator * millimetres / 1000.0;
}

// The units for the chosen scales: `paper` turns millimetres on paper into
// drawing units and `exaggeration` metres of height into drawing units.
struct DrawingUnits {
    double paper = 0;
    double exaggeration = 0;
};

// Nothing when a denominator is not positive (such a scale cannot be drawn).
constexpr std::optional<DrawingUnits> UnitsForScales(int lengthScale, int heightScale) {
    if (lengthScale <= 0 || heightScale <= 0) return std::nullopt;
    return DrawingUnits{PaperFactor(lengthScale), static_cast<double>(lengthScale) / static_cast<double>(heightScale)};
}

}  // namespace chvt
