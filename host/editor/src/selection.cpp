// The selection prompt "Objekte wählen: " and what it understands:
//
//   x,y               the entity at the point (within the pick radius); on
//                     empty space the point is a window's first corner, and
//                     the next point its other corner: to the right a window
//                     (what lies wholly inside), to the left crossing (what
//                     it touches)
//   F, FENSTER        window by two corners ("Erste Ecke: ", "Entgegengesetzte Ecke: ")
//   K, KREUZEN        crossing window by two corners
//   L, LETZTES        the last entity of model space
//   A, ALLE           every entity of model space (not on frozen layers)
//   V, VORHER         the previous selection
//   E, ENTFERNEN      from now on the answers take objects out again
//   H, HINZU          from now on they add again
//   "" (Enter)        ends the selection
//
// The English options with "_" (_W, _C, _L, _ALL, _P, _R, _ADD) work too.

#include <algorithm>
#include <string>
#include <unordered_set>

#include "cadhost/base/strings.h"
#include "cadhost/editor/picking.h"
#include "cadhost/editor/session.h"

namespace cad {

namespace {

enum class Option { None, Window, Crossing, Last, All, Previous, Remove, Add };

Option OptionOf(std::string_view typed) {
    const std::string word = ToAsciiUpper(typed);
    struct Name {
        const char* text;
        Option option;
    };
    static const Name names[] = {
        {"F", Option::Window},
        {"FENSTER", Option::Window},
        {"_W", Option::Window},
        {"_WINDOW", Option::Window},
        {"K", Option::Crossing},
        {"KREUZEN", Option::Crossing},
        {"_C", Option::Crossing},
        {"_CROSSING", Option::Crossing},
        {"L", Option::Last},
        {"LETZTES", Option::Last},
        {"_L", Option::Last},
        {"_LAST", Option::Last},
        {"A", Option::All},
        {"ALLE", Option::All},
        {"_ALL", Option::All},
        {"V", Option::Previous},
        {"VORHER", Option::Previous},
        {"_P", Option::Previous},
        {"_PREVIOUS", Option::Previous},
        {"E", Option::Remove},
        {"ENTFERNEN", Option::Remove},
        {"_R", Option::Remove},
        {"_REMOVE", Option::Remove},
        {"H", Option::Add},
        {"HINZU", Option::Add},
        {"_ADD", Option::Add},
    };
    for (const Name& name : names)
        if (word == name.text) return name.option;
    return Option::None;
}

const Entity* LastEntity(Database& db) {
    const Entity* last = nullptr;
    db.modelSpace().forEachEntity([&](const Entity& e) {
        if (IsSelectable(e)) last = &e;
    });
    return last;
}

}  // namespace

PromptStatus Session::getSelection(std::vector<ObjectId>& selection) {
    Database& db = drawing();
    SpatialIndex& index = modelSpaceIndex();
    std::vector<ObjectId>& chosen = selecting_;
    chosen.clear();
    std::unordered_set<std::uint64_t> inSet;
    bool removing = false;
    // Whichever way the prompt ends, nothing is in progress afterwards.
    struct Done {
        std::vector<ObjectId>& chosen;
        ~Done() { chosen.clear(); }
    } done{chosen};

    // Adds (or removes) what one answer found and says how many.
    const auto take = [&](const std::vector<const Entity*>& found) {
        std::size_t doubled = 0, changed = 0;
        if (removing) {
            // Taken out in one pass, however many.
            for (const Entity* e : found) changed += inSet.erase(e->handle());
            if (changed > 0) std::erase_if(chosen, [&](const ObjectId& id) { return !inSet.contains(id.handle()); });
        } else {
            inSet.reserve(inSet.size() + found.size());
            chosen.reserve(chosen.size() + found.size());
            for (const Entity* e : found) {
                if (inSet.insert(e->handle()).second) {
                    chosen.push_back(e->id());
                    ++changed;
                } else {
                    ++doubled;
                }
            }
        }
        std::string text =
            '\n' + std::to_string(removing ? changed : changed + doubled) + (removing ? " entfernt" : " gefunden");
        if (doubled > 0) text += " (" + std::to_string(doubled) + " doppelt)";
        if (doubled > 0 || removing || chosen.size() != found.size())
            text += ", " + std::to_string(chosen.size()) + " gesamt";
        print(text);
    };
    const auto window = [&](const Point3d& first, bool crossing) {
        PointRequest request;
        request.base = first;
        request.window = true;
        request.picksObjects = true;
        Point3d other;
        std::string unused;
        const PromptStatus status = getPoint("\nEntgegengesetzte Ecke: ", request, other, unused);
        if (status != PromptStatus::Ok) return status;
        take(EntitiesInWindow(index, first, other, crossing));
        return PromptStatus::Ok;
    };

    while (true) {
        PointRequest request;
        request.keywords = true;
        request.picksObjects = true;
        Point3d point;
        std::string word;
        const PromptStatus status =
            getPoint(removing ? "\nObjekte entfernen: " : "\nObjekte wählen: ", request, point, word);
        if (status == PromptStatus::Cancel) return PromptStatus::Cancel;
        if (status == PromptStatus::None) break;
        if (status == PromptStatus::Ok) {
            if (const Entity* hit = PickEntity(index, point, pickRadius_)) {
                take({hit});
            } else if (window(point, false) == PromptStatus::Cancel) {
                return PromptStatus::Cancel;
            }
            continue;
        }
        switch (OptionOf(word)) {
            case Option::Window:
            case Option::Crossing: {
                Point3d first;
                std::string unused;
                PointRequest corner;
                const PromptStatus got = getPoint("\nErste Ecke: ", corner, first, unused);
                if (got == PromptStatus::Cancel) return PromptStatus::Cancel;
                if (got == PromptStatus::Ok &&
                    window(first, OptionOf(word) == Option::Crossing) == PromptStatus::Cancel)
                    return PromptStatus::Cancel;
                break;
            }
            case Option::Last:
                if (const Entity* last = LastEntity(db))
                    take({last});
                else
                    take({});
                break;
            case Option::All: {
                std::vector<const Entity*> all;
                LayerLookup layers;
                db.modelSpace().forEachEntity([&](const Entity& e) {
                    const LayerRecord* layer = layers.of(e);
                    if (!layer || !layer->isFrozen()) all.push_back(&e);
                });
                take(all);
                break;
            }
            case Option::Previous: {
                std::vector<const Entity*> previous;
                for (const ObjectId& id : previousSelection_)
                    if (const Entity* e = db.get<Entity>(id)) previous.push_back(e);
                take(previous);
                break;
            }
            case Option::Remove:
                removing = true;
                break;
            case Option::Add:
                removing = false;
                break;
            case Option::None:
                if (!refuseAnswer("*Ungültige Auswahl* Erwartet wird ein Punkt oder Fenster, Kreuzen, Letztes, Alle, "
                                  "Vorher, Entfernen, Hinzu."))
                    return PromptStatus::Cancel;
                break;
        }
    }
    selection = chosen;
    if (!selection.empty()) previousSelection_ = selection;
    return selection.empty() ? PromptStatus::None : PromptStatus::Ok;
}

}  // namespace cad
