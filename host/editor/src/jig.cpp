/*
 * Prints a jig's prompt and has the current session's front end run the drag; acquirePoint hands
 * out the held sample, leaving the caller's point unchanged unless its status is Normal.
 */
#include "cadhost/editor/jig.h"

#include "cadhost/editor/session.h"

namespace cad {

Jig::~Jig() = default;

DragStatus Jig::drag() {
    Session* session = Session::current();
    if (session == nullptr) return DragStatus::Cancel;
    session->commandLine().print(prompt_);
    DragStatus status = session->frontEnd().drag(*session, *this);
    if (status == DragStatus::Cancel) session->print("*Abbruch*");
    return status;
}

DragStatus Jig::acquirePoint(Point3d& point) {
    if (sampleStatus_ == DragStatus::Normal) point = samplePoint_;
    return sampleStatus_;
}

}  // namespace cad
