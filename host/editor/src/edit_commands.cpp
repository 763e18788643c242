// ERASE, MOVE, COPY, ROTATE and SCALE: the objects chosen before the
// command (the pick set) or at "Objekte wählen: ", then the base point and
// what the command needs:
//
//   ERASE   selection
//   MOVE    selection, "Basispunkt: ", "Zweiter Punkt: " (Enter: the base
//           point is the distance)
//   COPY    selection, "Basispunkt: ", "Zweiter Punkt: " as often as wanted,
//           Enter ends
//   ROTATE  selection, "Basispunkt: ", "Drehwinkel: " (degrees counter-
//           clockwise, or a point: the direction from the base point)
//   SCALE   selection, "Basispunkt: ", "Skalierfaktor: " (a number above 0,
//           or a point: its distance from the base point)
//
// Entities on locked layers are left out (and counted). When an entity
// cannot be moved so (a kind the host keeps as groups and cannot transform
// so, such as a solid of a modeller or a dimension scaled), the command says
// which kinds and changes nothing: a selection is moved whole or not at all.
// A dimension moves with the block that shows it; its copy gets a copy of
// that block.

#include <cmath>
#include <map>
#include <string>

#include "cadhost/base/numbers.h"
#include "cadhost/db/raw_geometry.h"
#include "cadhost/editor/picking.h"
#include "cadhost/editor/session.h"
#include "host_commands.h"

namespace cad {

namespace {

// The entities to edit: the pick set, else a selection prompt. Entities on
// locked layers are dropped with a message.
std::vector<Entity*> ChooseEntities(Session& session) {
    std::vector<ObjectId> ids;
    if (!session.pickSet().empty()) {
        ids.swap(session.pickSet());
        session.previousSelection() = ids;
    } else if (session.getSelection(ids) != PromptStatus::Ok) {
        return {};
    }
    Database& db = session.drawing();
    std::vector<Entity*> entities;
    std::size_t locked = 0;
    LayerLookup layers;
    entities.reserve(ids.size());
    for (const ObjectId& id : ids) {
        Entity* entity = db.get<Entity>(id);
        if (!entity) continue;
        if (const LayerRecord* layer = layers.of(*entity); layer && layer->isLocked()) {
            ++locked;
            continue;
        }
        entities.push_back(entity);
    }
    if (locked > 0) session.print('\n' + std::to_string(locked) + " Objekt(e) auf einem gesperrten Layer.");
    return entities;
}

bool AskPoint(Session& session, const char* prompt, Point3d& point, const PointRequest& request = {}) {
    std::string unused;
    return session.getPoint(prompt, request, point, unused) == PromptStatus::Ok;
}

// True (and said, as the command's failure) when one of the entities cannot
// be transformed so: then nothing is changed.
bool Refused(Session& session, const std::vector<Entity*>& entities, const Matrix3d& m, const char* what) {
    std::map<std::string, std::size_t, std::less<>> kinds;
    std::size_t refused = 0;
    for (const Entity* entity : entities) {
        if (entity->canTransformBy(m)) continue;
        ++kinds[std::string(entity->dxfName())];
        ++refused;
    }
    if (refused == 0) return false;
    std::string which;
    for (const auto& [kind, count] : kinds) {
        if (!which.empty()) which += ", ";
        which += std::to_string(count) + ' ' + kind;
    }
    session.printFailure('\n' + std::to_string(refused) + " Objekt(e) können nicht " + what + " werden (" + which +
                         "); die Zeichnung bleibt unverändert.");
    return true;
}

void TransformAll(Session& session, const std::vector<Entity*>& entities, const Matrix3d& m, const char* what) {
    if (Refused(session, entities, m, what)) return;
    for (Entity* entity : entities) entity->transformBy(m);
}

void Erase(Session& session) {
    const std::vector<Entity*> entities = ChooseEntities(session);
    for (Entity* entity : entities) entity->erase();
}

void Move(Session& session) {
    const std::vector<Entity*> entities = ChooseEntities(session);
    if (entities.empty()) return;
    Point3d base;
    if (!AskPoint(session, "\nBasispunkt: ", base)) return;
    PointRequest request;
    request.base = base;
    Point3d target;
    std::string unused;
    const PromptStatus status = session.getPoint("\nZweiter Punkt: ", request, target, unused);
    if (status == PromptStatus::Cancel) return;
    // Enter: the base point is the distance to move by.
    const Vector3d by = status == PromptStatus::None ? base.asVector() : target - base;
    TransformAll(session, entities, Matrix3d::translation(by), "verschoben");
}

void Copy(Session& session) {
    const std::vector<Entity*> entities = ChooseEntities(session);
    if (entities.empty()) return;
    Point3d base;
    if (!AskPoint(session, "\nBasispunkt: ", base)) return;
    PointRequest request;
    request.base = base;
    BlockRecord& model = session.drawing().modelSpace();
    while (true) {
        Point3d target;
        if (!AskPoint(session, "\nZweiter Punkt: ", target, request)) return;
        const Matrix3d m = Matrix3d::translation(target - base);
        if (Refused(session, entities, m, "kopiert")) return;
        for (const Entity* entity : entities) {
            std::unique_ptr<Entity> copy = entity->clone();
            const auto* dimension = dynamic_cast<const RawEntity*>(entity);
            if (dimension && dimension->dxfName() == "DIMENSION") {
                // Its picture is a block of its own: the copy gets one too,
                // and moves with it once it is in the drawing.
                if (!GiveCopyItsOwnBlock(*dimension, static_cast<RawEntity&>(*copy))) continue;
                session.drawing().get<Entity>(model.append(std::move(copy)))->transformBy(m);
            } else if (copy->transformBy(m)) {
                model.append(std::move(copy));
            }
        }
    }
}

// A number, or a point that the number follows from; false when cancelled.
bool AskValueOrPoint(Session& session, const char* prompt, const Point3d& base, double& value, bool& fromPoint,
                     Point3d& point) {
    PointRequest request;
    request.base = base;
    request.keywords = true;
    while (true) {
        std::string word;
        const PromptStatus status = session.getPoint(prompt, request, point, word);
        if (status == PromptStatus::Cancel || status == PromptStatus::None) return false;
        if (status == PromptStatus::Ok) {
            fromPoint = true;
            return true;
        }
        if (const std::optional<double> number = ParseReal(word)) {
            value = *number;
            fromPoint = false;
            return true;
        }
        if (!session.refuseAnswer("Zahl oder Punkt erforderlich: \"" + word + "\"")) return false;
    }
}

void Rotate(Session& session) {
    const std::vector<Entity*> entities = ChooseEntities(session);
    if (entities.empty()) return;
    Point3d base;
    if (!AskPoint(session, "\nBasispunkt: ", base)) return;
    double degrees = 0.0;
    bool fromPoint = false;
    Point3d point;
    if (!AskValueOrPoint(session, "\nDrehwinkel: ", base, degrees, fromPoint, point)) return;
    const double angle = fromPoint ? std::atan2(point.y - base.y, point.x - base.x) : degrees * M_PI / 180.0;
    TransformAll(session, entities, Matrix3d::rotation(angle, Vector3d::kZAxis(), base), "gedreht");
}

void Scale(Session& session) {
    const std::vector<Entity*> entities = ChooseEntities(session);
    if (entities.empty()) return;
    Point3d base;
    if (!AskPoint(session, "\nBasispunkt: ", base)) return;
    while (true) {
        double factor = 0.0;
        bool fromPoint = false;
        Point3d point;
        if (!AskValueOrPoint(session, "\nSkalierfaktor: ", base, factor, fromPoint, point)) return;
        if (fromPoint) factor = std::hypot(point.x - base.x, point.y - base.y);
        if (factor > 0.0 && std::isfinite(factor)) {
            TransformAll(session, entities, Matrix3d::scaling(factor, base), "skaliert");
            return;
        }
        if (!session.refuseAnswer("Der Skalierfaktor muss größer als 0 sein.")) return;
    }
}

}  // namespace

void RegisterEditCommands(Session& session) {
    struct Entry {
        const char* name;
        void (*function)(Session&);
    };
    static const Entry entries[] = {
        {"ERASE", Erase}, {"MOVE", Move}, {"COPY", Copy}, {"ROTATE", Rotate}, {"SCALE", Scale},
    };
    for (const Entry& entry : entries) {
        auto function = entry.function;
        session.commands().add(kHostCommandGroup, entry.name, entry.name,
                               CommandFlags::kModal | CommandFlags::kUsePickSet,
                               [&session, function] { function(session); });
    }
}

}  // namespace cad
