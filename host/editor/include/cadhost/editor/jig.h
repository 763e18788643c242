#pragma once

// Interactive placement of an entity: the host's drag loop asks the jig for
// a sample of the user's input, lets it update its entity and draws that
// entity, until the user picks a point or cancels.
//
//     class MyJig : public cad::Jig {
//         cad::DragStatus sample() override {
//             cad::Point3d p;
//             cad::DragStatus status = acquirePoint(p);
//             ...
//         }
//         bool update() override { ... }
//         const cad::Entity* entity() const override { return &ref_; }
//     };
//     jig.setPrompt("\nEinfügepunkt: ");
//     if (jig.drag() == cad::DragStatus::Normal) ...
//
// Headless, each drag reads one answer from the input: a point "x,y" or
// "x,y,z" is the pick; "*Cancel*" or the end of the input cancels; anything
// else prints a message and asks again.

#include <cstdint>
#include <string>

#include "cadhost/db/geometry.h"

namespace cad {

class Entity;

// The platform's drag status values.
enum class DragStatus : int {
    Normal = 0,     // a point was given
    Other = -3,     // input the jig does not take (e.g. a keyword)
    Cancel = -4,    // cancelled by the user or the end of input
    Null = -5,      // an empty answer where the input controls accept one
    NoChange = -6,  // the sample equals the last one: nothing to redraw
};

// User input controls of a jig (bit flags, the platform's values).
namespace JigInput {
inline constexpr unsigned kGovernedByOrthoMode = 0x01;
inline constexpr unsigned kNullResponseAccepted = 0x02;
inline constexpr unsigned kDontEchoCancelForCtrlC = 0x04;
inline constexpr unsigned kDontUpdateLastPoint = 0x08;
inline constexpr unsigned kNoDwgLimitsChecking = 0x10;
inline constexpr unsigned kNoZeroResponseAccepted = 0x20;
inline constexpr unsigned kNoNegativeResponseAccepted = 0x40;
inline constexpr unsigned kAccept3dCoordinates = 0x80;
}  // namespace JigInput

enum class CursorType : int { Crosshair = 0, Rectangle = 1, RubberBand = 2, NotRotated = 3 };

class Jig {
public:
    virtual ~Jig();

    // Called by the drag loop for every input sample.
    virtual DragStatus sample() = 0;
    // Moves the entity to the last sample; false stops the drag.
    virtual bool update() = 0;
    // What the drag loop draws; null draws nothing.
    virtual const Entity* entity() const = 0;

    // Runs the current session's drag loop with this jig. Normal when the
    // user picked a point, Cancel when cancelled.
    DragStatus drag();

    void setPrompt(std::string prompt) { prompt_ = std::move(prompt); }
    const std::string& prompt() const { return prompt_; }
    void setUserInputControls(unsigned controls) { inputControls_ = controls; }
    unsigned userInputControls() const { return inputControls_; }
    void setSpecialCursorType(CursorType type) { cursor_ = type; }
    CursorType specialCursorType() const { return cursor_; }

    // For sample(): the point of the current input sample.
    DragStatus acquirePoint(Point3d& point);

    // For the drag loop of a front end: sets what acquirePoint returns for
    // the next call of sample().
    void setCurrentSample(DragStatus status, const Point3d& point) {
        sampleStatus_ = status;
        samplePoint_ = point;
    }

private:
    std::string prompt_;
    unsigned inputControls_ = 0;
    CursorType cursor_ = CursorType::Crosshair;
    DragStatus sampleStatus_ = DragStatus::Cancel;
    Point3d samplePoint_{};
};

}  // namespace cad
