// LAYER and CHPROP: the layers of the drawing and the properties of chosen
// entities, from the command line (the desktop's layer and properties
// panels run them too, so every change is a step of the undo journal).
//
// LAYER asks "Option [...]: " until Enter; each option asks what it needs
// and then for the layers ("Layername(n): ", names separated by commas, *
// for all):
//   Neu (N)  Setzen (S)  Ein (EIN)  Aus (AUS)  Frieren (F)  Tauen (T)
//   Sperren (SP)  Entsperren (EN)  Farbe (FA, "Farbe (1-255): ")
//   Linientyp (LT, "Linientyp: ", loaded from the linetype library when
//   missing)  Linienstärke (LS, "Linienstärke in mm oder Vorgabe: ")
// Setzen takes one layer. The current layer cannot be frozen, a frozen one
// cannot be made current.
//
// CHPROP takes the pick set or asks "Objekte wählen: ", then
// "Eigenschaft [...]: " until Enter:
//   Layer (LA)  Farbe (FA; 0-256, VonLayer, VonBlock)  Linientyp (LT; a
//   name, VonLayer)  Linienstärke (LS; mm, VonLayer, VonBlock, Vorgabe)
//   Texthöhe (TH; texts only)  Inhalt (I; texts only)

#include <cmath>
#include <string>
#include <vector>

#include "cadhost/base/numbers.h"
#include "cadhost/base/strings.h"
#include "cadhost/editor/picking.h"
#include "cadhost/editor/session.h"
#include "host_commands.h"

namespace cad {

namespace {

// Upper case of ASCII letters and of the umlauts (ä ö ü in UTF-8).
std::string Upper(std::string_view typed) {
    // An umlaut is two bytes in UTF-8 and passes through the ASCII step unchanged. The loop then
    // lowers its second byte by 0x20: ä is C3 A4 and becomes C3 84, which is Ä. Other characters
    // behind C3, such as ß, stay as they are.
    std::string word = ToAsciiUpper(typed);
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        // The length test keeps a lead byte at the very end of the text from reaching past it.
        if (c == '\xC3' && i + 1 < word.size()) {
            char& next = word[i + 1];
            if (next == '\xA4' || next == '\xB6' || next == '\xBC') next = static_cast<char>(next - 0x20);
        }
    }
    return word;
}

// The option a word names: its full name or its short form, any case.
int OptionIndex(const std::string& answer, const std::vector<std::pair<const char*, const char*>>& options) {
    // The answer and the full name are both raised, but the short form is compared as it stands,
    // so the tables must hold it in capitals. Beginnings of words don't count here: "Fr" is not
    // Frieren, only "F" or the whole word is.
    const std::string word = Upper(answer);
    for (std::size_t i = 0; i < options.size(); ++i)
        if (word == Upper(options[i].first) || word == options[i].second) return static_cast<int>(i);
    return -1;
}

// Standard lineweights in hundredths of a millimetre.
constexpr int kLineweights[] = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

// A lineweight typed in millimetres ("0.35"), or one of the words; false
// for anything else.
bool ParseLineweight(const std::string& text, bool byLayerAllowed, int& weight) {
    // The words are tried before the number. Where byLayerAllowed is false, as for LAYER, VonLayer
    // and VonBlock fall through to the number and are refused there. The weight is written only
    // when the result is true.
    const std::string word = Upper(text);
    if (word == "VORGABE" || word == "V") {
        weight = kLineweightDefault;
        return true;
    }
    if (byLayerAllowed && (word == "VONLAYER" || word == "VL")) {
        weight = kLineweightByLayer;
        return true;
    }
    if (byLayerAllowed && (word == "VONBLOCK" || word == "VB")) {
        weight = kLineweightByBlock;
        return true;
    }
    const std::optional<double> mm = ParseReal(text);
    if (!mm) return false;
    const int hundredths = static_cast<int>(std::lround(*mm * 100.0));
    // The value must be one of the standard weights, not merely near one. "0.35" gives 35 and is
    // taken; "0.351" also rounds to 35 but is 0.1 away and is refused. The small tolerance only
    // absorbs the rounding of the multiplication.
    for (int standard : kLineweights)
        if (standard == hundredths && std::fabs(*mm * 100.0 - hundredths) < 1e-6) {
            weight = standard;
            return true;
        }
    return false;
}

// A linetype of the drawing by name, loaded from the linetype library when
// the drawing lacks it; null when there is none.
ObjectId FindLinetype(Database& db, const std::string& name) {
    // The drawing's own linetype wins, and the library is read only when the name is missing.
    // After loading, the id is looked up in the table again.
    if (ObjectId id = db.linetypes().lookup(name)) return id;
    if (db.loadLinetype(DefaultLinetypeFile(), name)) return db.linetypes().lookup(name);
    return {};
}

bool IsValidLayerName(const std::string& name) {
    // The limit counts bytes, so an umlaut uses up two of the 255.
    if (name.empty() || name.size() > 255) return false;
    // The comma and the star must stay out of names because NamedLayers reads them as separator
    // and as "all layers".
    return name.find_first_of("<>/\\\":;?*|,=`") == std::string::npos;
}

// The layers a comma list (or *) names; a missing name is refused (nothing
// when the script ends there).
std::optional<std::vector<LayerRecord*>> NamedLayers(Session& session, const std::string& list) {
    // An empty list and no list are different results: empty means that no layer was found but the
    // command goes on, nullopt that it has to end. The pointers refer to the drawing's own
    // records, so changes through them act on the drawing.
    Database& db = session.drawing();
    if (list == "*") return db.layers().records();
    std::vector<LayerRecord*> layers;
    std::size_t start = 0;
    // The bound includes list.size() because the last name has no comma behind it: comma is then
    // set to the end and start moves past it, which ends the loop. Empty pieces are skipped, so
    // "A,,B" names A and B.
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        const std::string name = list.substr(start, comma - start);
        if (!name.empty()) {
            if (LayerRecord* layer = db.layers().find(name))
                layers.push_back(layer);
            else if (!session.refuseAnswer("Layer \"" + name + "\" nicht gefunden."))
                return std::nullopt;
        }
        start = comma + 1;
    }
    return layers;
}

std::string CurrentLayerName(Database& db) {
    const TypedValues* value = db.headerVariable("$CLAYER");
    // Without a stored value the current layer is "0", the layer that DXF drawings always have.
    return value && !value->empty() ? value->front().text() : std::string("0");
}

// Each round asks for an option, then its value if it has one, then the layers, and applies it. A
// wrong value leads back to the option question; a prompt that isn't answered, or a refusal that
// ends the script, leaves the command.
void Layer(Session& session) {
    static const std::vector<std::pair<const char*, const char*>> options = {
        {"Neu", "N"},     {"Setzen", "S"},     {"Ein", "EIN"},         {"Aus", "AUS"},
        {"Frieren", "F"}, {"Tauen", "T"},      {"Sperren", "SP"},      {"Entsperren", "EN"},
        {"Farbe", "FA"},  {"Linientyp", "LT"}, {"Linienstärke", "LS"},
    };
    // The order must match the table above, because OptionIndex returns a position in that table
    // and the code compares it with these names.
    enum { New, Set, On, Off, Freeze, Thaw, Lock, Unlock, Color, Linetype, Lineweight };
    Database& db = session.drawing();
    while (true) {
        std::string answer;
        const PromptStatus status = session.getString(
            "\nOption [Neu/Setzen/Ein/Aus/Frieren/Tauen/Sperren/Entsperren/Farbe/Linientyp/Linienstärke]: ", answer);
        if (status != PromptStatus::Ok) return;
        const int option = OptionIndex(answer, options);
        if (option < 0) {
            if (!session.refuseAnswer("*Ungültige Option* \"" + answer + "\"")) return;
            continue;
        }
        // What the option sets, asked before the layers.
        int color = 0, weight = 0;
        ObjectId linetype;
        std::string value;
        if (option == Color) {
            if (session.getString("\nFarbe (1-255): ", value) != PromptStatus::Ok) return;
            const long number = LeadingInteger(value);
            // The range is tested while the number is still a long, so the conversion to int below
            // can't cut anything off. 0 and 256, which CHPROP accepts, are refused for a layer.
            if (number < 1 || number > 255) {
                if (!session.refuseAnswer("Farbe \"" + value + "\" ungültig: erwartet wird eine Zahl von 1 bis 255."))
                    return;
                continue;
            }
            color = static_cast<int>(number);
        } else if (option == Linetype) {
            if (session.getString("\nLinientyp: ", value) != PromptStatus::Ok) return;
            // Resolved before the layers are asked for, so an unknown linetype is reported at once
            // and no layer has been touched.
            linetype = FindLinetype(db, value);
            if (!linetype) {
                if (!session.refuseAnswer("Linientyp \"" + value + "\" nicht gefunden.")) return;
                continue;
            }
        } else if (option == Lineweight) {
            if (session.getString("\nLinienstärke in mm oder Vorgabe: ", value) != PromptStatus::Ok) return;
            if (!ParseLineweight(value, false, weight)) {
                if (!session.refuseAnswer("Linienstärke \"" + value + "\" ungültig.")) return;
                continue;
            }
        }
        std::string names;
        if (session.getString(option == Set ? "\nLayername: " : "\nLayername(n): ", names) != PromptStatus::Ok) return;
        if (option == New) {
            std::size_t start = 0;
            while (start <= names.size()) {
                std::size_t comma = names.find(',', start);
                if (comma == std::string::npos) comma = names.size();
                const std::string name = names.substr(start, comma - start);
                // Moved on before the tests, since each continue below would otherwise look at the
                // same name forever.
                start = comma + 1;
                // A layer that exists is passed over without a message and keeps its properties.
                // This also covers a name given twice: "A,A" creates A once.
                if (name.empty() || db.layers().has(name)) continue;
                if (!IsValidLayerName(name)) {
                    if (!session.refuseAnswer("Layername \"" + name + "\" ungültig.")) return;
                    continue;
                }
                db.layers().add(std::make_unique<LayerRecord>(name));
            }
            continue;
        }
        const std::optional<std::vector<LayerRecord*>> named = NamedLayers(session, names);
        if (!named) return;
        const std::vector<LayerRecord*>& layers = *named;
        if (option == Set) {
            if (layers.size() != 1) {
                // An empty list is passed over silently, because NamedLayers has already refused
                // the names it didn't find. Two or more get the message, and so does "A,A", as
                // repeated names are kept.
                if (!layers.empty() && !session.refuseAnswer("Nur ein Layer kann aktuell sein.")) return;
                continue;
            }
            if (layers.front()->isFrozen()) {
                if (!session.refuseAnswer("Ein gefrorener Layer kann nicht aktuell werden.")) return;
                continue;
            }
            // Stores the name as the record spells it, not as it was typed, since Freeze compares
            // the two names exactly. 8 is the DXF group code for a layer name.
            db.setHeaderVariable("$CLAYER", {TypedValue(8, layers.front()->name())});
            continue;
        }
        // Read once for the whole list, as none of the options handled in the loop changes the
        // current layer.
        const std::string current = CurrentLayerName(db);
        for (LayerRecord* layer : layers) {
            // Every branch compares first and calls the setter only when the value differs, so a
            // layer already in the wanted state is not written to again.
            switch (option) {
                case On:
                    if (layer->isOff()) layer->setOff(false);
                    break;
                case Off:
                    if (!layer->isOff()) layer->setOff(true);
                    break;
                case Freeze:
                    // The current layer is refused, but the other layers of the list are still
                    // frozen if the session goes on. With "*" this freezes all layers except the
                    // current one.
                    if (layer->name() == current) {
                        if (!session.refuseAnswer("Der aktuelle Layer kann nicht gefroren werden.")) return;
                    } else if (!layer->isFrozen()) {
                        layer->setFrozen(true);
                    }
                    break;
                case Thaw:
                    if (layer->isFrozen()) layer->setFrozen(false);
                    break;
                case Lock:
                    if (!layer->isLocked()) layer->setLocked(true);
                    break;
                case Unlock:
                    if (layer->isLocked()) layer->setLocked(false);
                    break;
                case Color:
                    if (layer->colorIndex() != color) layer->setColorIndex(color);
                    break;
                case Linetype:
                    if (layer->linetypeId() != linetype) layer->setLinetype(linetype);
                    break;
                case Lineweight:
                    if (layer->lineweight() != weight) layer->setLineweight(weight);
                    break;
                default:
                    break;
            }
        }
    }
}

void ChangeProperties(Session& session) {
    std::vector<ObjectId> ids;
    if (!session.pickSet().empty()) {
        // The swap moves the picked ids over and leaves the pick set empty in one step, ids being
        // empty until then. The copy below keeps them available as the previous selection.
        ids.swap(session.pickSet());
        session.previousSelection() = ids;
    } else if (session.getSelection(ids) != PromptStatus::Ok) {
        return;
    }
    Database& db = session.drawing();
    // Filtered once, before the first question, and used for every property after that. If nothing
    // is left, the questions still come but change nothing.
    std::vector<Entity*> entities;
    for (const ObjectId& id : ids)
        if (Entity* e = db.get<Entity>(id); e && !IsOnLockedLayer(*e)) entities.push_back(e);
    if (entities.size() != ids.size())
        session.print('\n' + std::to_string(ids.size() - entities.size()) + " Objekt(e) auf einem gesperrten Layer.");
    static const std::vector<std::pair<const char*, const char*>> options = {
        {"Layer", "LA"},        {"Farbe", "FA"},    {"Linientyp", "LT"},
        {"Linienstärke", "LS"}, {"Texthöhe", "TH"}, {"Inhalt", "I"},
    };
    // The order has to agree with both the option table and the prompts array below, which is
    // indexed by the same number.
    enum { Layer, Color, Linetype, Lineweight, Height, Content };
    while (true) {
        std::string answer;
        const PromptStatus status =
            session.getString("\nEigenschaft [Layer/Farbe/Linientyp/Linienstärke/Texthöhe/Inhalt]: ", answer);
        if (status != PromptStatus::Ok) return;
        const int option = OptionIndex(answer, options);
        if (option < 0) {
            if (!session.refuseAnswer("*Ungültige Option* \"" + answer + "\"")) return;
            continue;
        }
        static const char* const prompts[] = {"\nLayer: ",
                                              "\nFarbe (0-256, VonLayer, VonBlock): ",
                                              "\nLinientyp (oder VonLayer): ",
                                              "\nLinienstärke in mm (oder VonLayer, VonBlock, Vorgabe): ",
                                              "\nTexthöhe: ",
                                              "\nText: "};
        std::string value;
        const PromptStatus got = session.getString(prompts[option], value);
        if (got == PromptStatus::Cancel) return;
        // Enter drops the chosen property and asks for the next one. Only Inhalt goes on, with
        // value still empty, so that a text can be emptied.
        if (got == PromptStatus::None && option != Content) continue;
        const std::string word = Upper(value);
        switch (option) {
            case Layer: {
                // The layer must already exist; unlike Neu in LAYER, nothing is created here.
                const ObjectId layer = db.layers().lookup(value);
                if (!layer) {
                    if (!session.refuseAnswer("Layer \"" + value + "\" nicht gefunden.")) return;
                    break;
                }
                for (Entity* e : entities) e->setLayer(layer);
                break;
            }
            case Color: {
                int color = word == "VONLAYER" || word == "VL"   ? kColorByLayer
                            : word == "VONBLOCK" || word == "VB" ? kColorByBlock
                                                                 : static_cast<int>(LeadingInteger(value));
                // Zero is accepted only when it was typed as "0" or as a word for VonBlock. A zero
                // that comes from any other text, such as "00", is refused instead of silently
                // setting VonBlock.
                if (color < 0 || color > 256 || (color == 0 && word != "0" && word != "VONBLOCK" && word != "VB")) {
                    if (!session.refuseAnswer("Farbe \"" + value + "\" ungültig.")) return;
                    break;
                }
                for (Entity* e : entities) e->setColorIndex(color);
                break;
            }
            case Linetype: {
                // The null id stands for VonLayer. The assignment in the condition runs only when
                // neither VonLayer word was typed; otherwise the id stays null and is set that way
                // on the entities.
                ObjectId linetype;
                if (word != "VONLAYER" && word != "VL" && !(linetype = FindLinetype(db, value))) {
                    if (!session.refuseAnswer("Linientyp \"" + value + "\" nicht gefunden.")) return;
                    break;
                }
                for (Entity* e : entities) e->setLinetype(linetype);
                break;
            }
            case Lineweight: {
                int weight = 0;
                // Passing true lets VonLayer and VonBlock through, which mean something for an
                // entity but not for a layer.
                if (!ParseLineweight(value, true, weight)) {
                    if (!session.refuseAnswer("Linienstärke \"" + value + "\" ungültig.")) return;
                    break;
                }
                for (Entity* e : entities) e->setLineweight(weight);
                break;
            }
            case Height: {
                const std::optional<double> height = ParseReal(value);
                // An infinite number passes the test for being above zero, so it needs a check of
                // its own.
                if (!height || !(*height > 0.0) || !std::isfinite(*height)) {
                    if (!session.refuseAnswer("Texthöhe \"" + value + "\" ungültig: erwartet wird eine Zahl über 0."))
                        return;
                    break;
                }
                for (Entity* e : entities)
                    if (auto* text = dynamic_cast<Text*>(e)) text->setHeight(*height);
                break;
            }
            case Content:
                // Uses the value as typed; word holds the same answer in capitals and serves only
                // for comparing.
                for (Entity* e : entities)
                    if (auto* text = dynamic_cast<Text*>(e)) text->setTextString(value);
                break;
            default:
                break;
        }
    }
}

}  // namespace

void RegisterPropertyCommands(Session& session) {
    session.commands().add(kHostCommandGroup, "LAYER", "LAYER", CommandFlags::kModal, [&session] { Layer(session); });
    // CHPROP carries kUsePickSet because ChangeProperties looks at the pick set before it asks for
    // objects; LAYER works on names and does without it.
    session.commands().add(kHostCommandGroup, "CHPROP", "CHPROP", CommandFlags::kModal | CommandFlags::kUsePickSet,
                           [&session] { ChangeProperties(session); });
}

}  // namespace cad
