/*
 * Sorts numeric codes into value kinds and reads a typed value out of its variant. Asking for the
 * wrong type is no error: each accessor then gives an empty or zero result, so a caller that must
 * tell the two apart checks what is held first. Equality needs the same code and the same held
 * type.
 */
#include "cadhost/db/typed_value.h"

namespace cad {

ValueKind KindOfCode(int code) {
    const auto in = [code](int low, int high) { return code >= low && code <= high; };
    // No code lies in two of these ranges, so the order of the tests is free; a code in none of
    // them is a String. Neighbours can differ: 210 is a Point, 211 a Real.
    if (in(10, 18) || in(110, 112) || code == 210 || in(1010, 1013)) return ValueKind::Point;
    if (in(310, 319) || code == 1004) return ValueKind::Binary;
    if (in(320, 369) || in(390, 399) || in(480, 481) || code == 1005 || code == 105 || code == 5)
        return ValueKind::Reference;
    if (in(38, 59) || in(113, 149) || in(211, 239) || in(460, 469) || in(1014, 1059)) return ValueKind::Real;
    if (in(60, 99) || in(160, 179) || in(270, 299) || in(370, 389) || in(400, 409) || in(420, 429) || in(440, 459) ||
        in(1060, 1071))
        return ValueKind::Integer;
    return ValueKind::String;
}

std::string TypedValue::text() const {
    const auto* s = std::get_if<std::string>(&value);
    return s ? *s : std::string();
}

double TypedValue::real() const {
    if (const auto* d = std::get_if<double>(&value)) return *d;
    // Integers widen to double here, but integer() does not convert back: it gives 0 for a stored
    // 2.0.
    if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
    return 0.0;
}

std::int64_t TypedValue::integer() const {
    const auto* i = std::get_if<std::int64_t>(&value);
    return i ? *i : 0;
}

Point3d TypedValue::point() const {
    const auto* p = std::get_if<Point3d>(&value);
    return p ? *p : Point3d();
}

ObjectId TypedValue::id() const {
    const auto* p = std::get_if<ObjectId>(&value);
    return p ? *p : ObjectId();
}

bool operator==(const TypedValue& a, const TypedValue& b) {
    if (a.code != b.code || a.value.index() != b.value.index()) return false;
    // References compare by handle: the same object of two drawings read
    // from the same file are the same reference.
    if (a.isId()) return a.id().handle() == b.id().handle();
    return a.value == b.value;
}

}  // namespace cad
