#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "cadhost/db/geometry.h"
#include "cadhost/db/object_id.h"

namespace cad {

// One group of a DXF file as the file holds it: the group code and the value
// text exactly as read. Kept for everything the database does not model, so
// that it is written back unchanged.
struct RawTag {
    int code = 0;
    std::string value;

    friend bool operator==(const RawTag&, const RawTag&) = default;
};

// One typed item of an extension record: a DXF group code and its value.
// The kind of value follows the code as DXF defines it: text (0-9, 100-102,
// 300-309, 410-419, 430-439, 470-479, 999, 1000-1009), real (40-59,
// 110-149, 460-469, 1040-1042), integer (60-99, 160-179, 270-289, 290-299
// as 0/1, 370-389, 400-409, 420-429, 440-459, 1060-1071), point (10-18,
// 110-112, 210, 1010-1013: the x code, with y at +10 and z at +20) and
// reference to another object (320-369, 390-399, 480-481, 1005). Binary
// chunks (310-319, 1004) are kept as their hexadecimal text.
struct TypedValue {
    using Value = std::variant<std::string, double, std::int64_t, Point3d, ObjectId>;

    int code = 0;
    Value value;

    TypedValue() = default;
    TypedValue(int c, std::string text) : code(c), value(std::move(text)) {}
    TypedValue(int c, const char* text) : code(c), value(std::string(text)) {}
    TypedValue(int c, double real) : code(c), value(real) {}
    TypedValue(int c, int integer) : code(c), value(std::int64_t{integer}) {}
    TypedValue(int c, std::int64_t integer) : code(c), value(integer) {}
    TypedValue(int c, Point3d point) : code(c), value(point) {}
    TypedValue(int c, ObjectId id) : code(c), value(id) {}

    bool isString() const { return std::holds_alternative<std::string>(value); }
    bool isReal() const { return std::holds_alternative<double>(value); }
    bool isInteger() const { return std::holds_alternative<std::int64_t>(value); }
    bool isPoint() const { return std::holds_alternative<Point3d>(value); }
    bool isId() const { return std::holds_alternative<ObjectId>(value); }

    // The value, or an empty/zero/null one when the item holds another kind.
    std::string text() const;
    double real() const;
    std::int64_t integer() const;
    Point3d point() const;
    ObjectId id() const;

    friend bool operator==(const TypedValue& a, const TypedValue& b);
};

// What kind of value a group code carries in an extension record.
enum class ValueKind { String, Real, Integer, Point, Reference, Binary };
ValueKind KindOfCode(int code);

using TypedValues = std::vector<TypedValue>;

}  // namespace cad
