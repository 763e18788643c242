/*
 * Adds a finished block definition to the drawing, lets the user drag a reference of it to an
 * insertion point and leaves plain entities in model space. The definition goes into the block
 * table first, because the drag and the final insertion both work from its id. During the drag,
 * sample() reads the cursor and update() moves the temporary reference, which the host gets
 * through entity().
 */
#include "draw/placement_jig.h"

#include "cadhost/db/database.h"
#include "cadhost/editor/session.h"

namespace chvt {

CHVTBlockReferenceJig::CHVTBlockReferenceJig(cad::ObjectId blockId) : blockId_(blockId) {}

CHVTBlockReferenceJig::~CHVTBlockReferenceJig() = default;

void CHVTBlockReferenceJig::StartPlacement() {
    blockReference_ = std::make_unique<cad::BlockReference>(position_, blockId_);
    setPrompt(kInsertionPointPrompt);
    accepted_ = drag() == cad::DragStatus::Normal;
    // From here on entity() returns null and update() moves nothing; only the accepted flag and
    // the points outlive the drag.
    blockReference_.reset();
}

cad::DragStatus CHVTBlockReferenceJig::sample() {
    setUserInputControls(cad::JigInput::kNoZeroResponseAccepted | cad::JigInput::kNoNegativeResponseAccepted);
    setSpecialCursorType(cad::CursorType::Crosshair);
    const cad::DragStatus status = acquirePoint(acquiredPoint_);
    // Only a Normal status is turned into NoChange at an unmoved cursor; a cancel at the same
    // point passes through.
    if (acquiredPoint_.isEqualTo(position_)) {
        return status == cad::DragStatus::Normal ? cad::DragStatus::NoChange : status;
    }
    position_ = acquiredPoint_;
    return status;
}

bool CHVTBlockReferenceJig::update() {
    if (blockReference_) blockReference_->setPosition(acquiredPoint_);
    return true;
}

const cad::Entity* CHVTBlockReferenceJig::entity() const { return blockReference_.get(); }

void PlaceProfileBlock(std::unique_ptr<cad::BlockRecord> block) {
    cad::Session* session = cad::Session::current();
    if (!session || !block) return;
    cad::Database& drawing = session->database();
    const cad::ObjectId blockId = drawing.blocks().add(std::move(block));
    session->print(kDrawingProfileMessage);

    cad::Point3d insertionPoint;
    {
        CHVTBlockReferenceJig jig(blockId);
        jig.StartPlacement();
        if (!jig.accepted()) return;  // the definition stays until the next run removes it
        insertionPoint = jig.acquiredPoint();
    }

    drawing.modelSpace().append(std::make_unique<cad::BlockReference>(insertionPoint, blockId));

    cad::SystemVariables& variables = session->variables();
    const int echo = variables.getShort("CMDECHO", 1);
    variables.setShort("CMDECHO", 0);
    // The "last" selection takes the newest entity, so nothing may be appended between the
    // reference above and this command.
    session->command({std::string("._explode"), std::string("_l")});
    variables.setShort("CMDECHO", echo);

    // Erased only now, because the reference needs its definition until it has been exploded.
    if (auto* placed = drawing.get<cad::BlockRecord>(blockId)) placed->erase();
}

}  // namespace chvt
