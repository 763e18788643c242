#pragma once

#include <memory>

#include "cadhost/db/entities.h"
#include "cadhost/db/object_id.h"
#include "cadhost/editor/jig.h"

namespace cad {
class BlockRecord;
}

namespace chvt {

inline constexpr const char* kInsertionPointPrompt = "\nEinfügepunkt: ";
inline constexpr const char* kDrawingProfileMessage = "\nProfil zeichnen ...";

// Drags a reference of the temporary profile block with the cursor until
// the user picks its insertion point or cancels.
class CHVTBlockReferenceJig : public cad::Jig {
public:
    explicit CHVTBlockReferenceJig(cad::ObjectId blockId);
    ~CHVTBlockReferenceJig() override;

    // Runs the drag; afterwards accepted() and acquiredPoint() tell the outcome.
    void StartPlacement();

    cad::DragStatus sample() override;
    bool update() override;
    const cad::Entity* entity() const override;

    bool accepted() const { return accepted_; }
    const cad::Point3d& acquiredPoint() const { return acquiredPoint_; }
    const cad::Point3d& position() const { return position_; }

private:
    cad::Point3d position_{0, 0, 0};
    cad::Point3d acquiredPoint_{0, 0, 0};
    bool accepted_ = false;
    std::unique_ptr<cad::BlockReference> blockReference_;  // shown while dragging, never in the drawing
    cad::ObjectId blockId_;
};

// Adds the finished temporary block to the working drawing, lets the user
// place it, inserts it into model space there and explodes it into plain
// entities, then erases the block definition. A cancelled placement leaves
// the definition for the next run to remove.
void PlaceProfileBlock(std::unique_ptr<cad::BlockRecord> block);

}  // namespace chvt
