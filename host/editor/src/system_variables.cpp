/*
 * Answers system variables by name, ignoring ASCII case. Some values live in this object, some in
 * the session's working database, and others are computed from the session's state when asked.
 * get() collects them as typed values, while set() checks name, write access, type and range
 * before it stores anything, so a refused value changes nothing. getShort() and setShort() are
 * integer shortcuts built on these two.
 */
#include "cadhost/editor/system_variables.h"

#include <algorithm>

#include "cadhost/base/strings.h"
#include "cadhost/editor/session.h"

namespace cad {

namespace {

// set() accepts only names listed here, in upper case because the typed name is upper-cased before
// comparison. A new variable needs an entry here as well as branches in get() and set().
const std::vector<std::string>& Names() {
    static const std::vector<std::string> names = {"CLAYER",  "CMDACTIVE", "CMDECHO", "DBMOD",     "DIMZIN",
                                                   "DWGNAME", "DWGPREFIX", "FILEDIA", "LASTPOINT", "LTSCALE"};
    return names;
}

bool IsShort(const HostValue& value) { return std::holds_alternative<std::int16_t>(value); }

}  // namespace

SystemVariables::SystemVariables(Session& session) : session_(session) {}

std::vector<std::string> SystemVariables::names() const { return Names(); }

std::optional<HostValue> SystemVariables::get(std::string_view name) const {
    const std::string key = ToAsciiUpper(name);
    // The working database, which may differ from the open drawing; DWGNAME, DWGPREFIX and DBMOD
    // ask the session instead.
    Database& db = session_.database();
    if (key == "CMDECHO") return HostValue(cmdecho_);
    if (key == "FILEDIA") return HostValue(filedia_);
    if (key == "DIMZIN") return HostValue(static_cast<std::int16_t>(db.dimzin()));
    if (key == "LTSCALE") return HostValue(db.ltscale());
    if (key == "CMDACTIVE") return HostValue(static_cast<std::int16_t>(session_.isCommandActive() ? 1 : 0));
    if (key == "DBMOD") return HostValue(static_cast<std::int16_t>(session_.isDrawingModified() ? kDbmodObjects : 0));
    if (key == "LASTPOINT") return HostValue(lastPoint_);
    if (key == "CLAYER") {
        const TypedValues* values = db.headerVariable("$CLAYER");
        // A header without a current layer, or with an empty entry, falls back to layer "0".
        std::string layer = values != nullptr && !values->empty() ? values->front().text() : std::string("0");
        return HostValue(layer);
    }
    if (key == "DWGNAME" || key == "DWGPREFIX") {
        const std::filesystem::path& path = session_.drawingPath();
        if (key == "DWGNAME") return HostValue(path.empty() ? std::string("Zeichnung1.dxf") : path.filename().string());
        std::filesystem::path folder = path.empty() ? std::filesystem::current_path() : path.parent_path();
        std::string prefix = folder.string();
        if (prefix.empty() || prefix.back() != '/') prefix += '/';
        return HostValue(prefix);
    }
    return std::nullopt;
}

VariableStatus SystemVariables::set(std::string_view name, const HostValue& value) {
    const std::string key = ToAsciiUpper(name);
    if (std::find(Names().begin(), Names().end(), key) == Names().end()) return VariableStatus::Unknown;
    if (key == "CMDACTIVE" || key == "DBMOD" || key == "DWGNAME" || key == "DWGPREFIX") return VariableStatus::ReadOnly;
    Database& db = session_.database();
    if (key == "CMDECHO" || key == "FILEDIA" || key == "DIMZIN") {
        if (!IsShort(value)) return VariableStatus::WrongType;
        std::int16_t number = std::get<std::int16_t>(value);
        // DIMZIN takes 0 to 15, the two switches only 0 or 1: CMDECHO 2 is OutOfRange, DIMZIN 2 is
        // stored.
        int high = key == "DIMZIN" ? 15 : 1;
        if (number < 0 || number > high) return VariableStatus::OutOfRange;
        if (key == "CMDECHO") cmdecho_ = number;
        if (key == "FILEDIA") filedia_ = number;
        if (key == "DIMZIN") db.setDimzin(number);
        return VariableStatus::Ok;
    }
    if (key == "LTSCALE") {
        double scale = 0.0;
        // Whole numbers are accepted too and widened, so a short 2 is stored as 2.0.
        if (IsShort(value)) {
            scale = std::get<std::int16_t>(value);
        } else if (std::holds_alternative<double>(value)) {
            scale = std::get<double>(value);
        } else {
            return VariableStatus::WrongType;
        }
        // Written as a negation so that NaN, for which every comparison is false, is refused along
        // with zero and negative scales.
        if (!(scale > 0.0)) return VariableStatus::OutOfRange;
        db.setLtscale(scale);
        return VariableStatus::Ok;
    }
    if (key == "LASTPOINT") {
        if (!std::holds_alternative<Point3d>(value)) return VariableStatus::WrongType;
        lastPoint_ = std::get<Point3d>(value);
        return VariableStatus::Ok;
    }
    // CLAYER
    if (!std::holds_alternative<std::string>(value)) return VariableStatus::WrongType;
    // Every other listed name has returned by now; a new one without its own branch would be
    // treated as a layer name here.
    const std::string& layer = std::get<std::string>(value);
    // The layer must already exist in the working database; setting the variable never creates
    // one.
    if (!db.layers().has(layer)) return VariableStatus::OutOfRange;
    db.setHeaderVariable("$CLAYER", {TypedValue(8, layer)});
    return VariableStatus::Ok;
}

// The fallback covers unknown names and values of another type: LTSCALE holds a double, so it
// yields the fallback.
int SystemVariables::getShort(std::string_view name, int fallback) const {
    std::optional<HostValue> value = get(name);
    if (value && IsShort(*value)) return std::get<std::int16_t>(*value);
    return fallback;
}

VariableStatus SystemVariables::setShort(std::string_view name, int value) {
    // Checked before the cast, which would wrap: 65537 would become 1 and pass as a valid CMDECHO.
    if (value < INT16_MIN || value > INT16_MAX) return VariableStatus::OutOfRange;
    return set(name, HostValue(static_cast<std::int16_t>(value)));
}

}  // namespace cad
