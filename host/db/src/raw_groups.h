#pragma once

// The group tables of the kinds kept as their groups (raw_geometry.cpp):
// each kind is a list of its group codes, each with what its value means as
// an assignment to the kind's geometry. Reading goes through an entity's
// groups once and hands each group of a listed code to its entry; a value
// that is no number of its type ends the reading.

#include <bitset>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cadhost/db/raw_geometry.h"

namespace cad::raw {

template <class T>
struct Group {
    enum Type { Real, Integer, Text };
    int code = 0;
    Type type = Real;
    // Gives false when the group cannot stand where it is (a coordinate
    // without its point).
    bool (*number)(T&, double) = nullptr;
    void (*text)(T&, const std::string&) = nullptr;
};

template <class T>
struct GroupTable {
    // When not empty: a subclass marker other than this one (the common
    // part's) stops the counting until this one comes.
    std::string_view subclass;
    std::vector<Group<T>> groups;
};

// The codes of the groups found.
using CodesSeen = std::bitset<1072>;

template <class T>
bool ReadGroups(const std::vector<RawTag>& tags, const GroupTable<T>& table, T& into, CodesSeen* seen = nullptr) {
    bool counting = true;
    for (const RawTag& tag : tags) {
        if (tag.code == 100 && !table.subclass.empty()) {
            counting = tag.value == table.subclass;
            continue;
        }
        if (!counting) continue;
        for (const Group<T>& group : table.groups) {
            if (group.code != tag.code) continue;
            if (group.type == Group<T>::Text) {
                group.text(into, tag.value);
            } else {
                std::optional<double> value;
                if (group.type == Group<T>::Real) {
                    value = GroupReal(tag);
                } else if (const std::optional<std::int32_t> whole = GroupInteger(tag)) {
                    value = *whole;
                }
                if (!value || !group.number(into, *value)) return false;
            }
            if (seen && tag.code >= 0 && tag.code < static_cast<int>(seen->size())) seen->set(tag.code);
            break;
        }
    }
    return true;
}

// What the groups of a hatch's boundary mean, by their place in its groups:
// the x and y of points and of directions, lengths, and angles in degrees
// (sign -1 where they are measured clockwise); boundaryEnd is the place of
// the first group after the boundary. False when the boundary cannot be read.
struct HatchRoles {
    std::vector<std::pair<std::size_t, std::size_t>> points, vectors;
    std::vector<std::size_t> lengths;
    std::vector<std::pair<std::size_t, int>> degrees;
    std::size_t boundaryEnd = 0;
};
bool ReadHatchRoles(const std::vector<RawTag>& tags, HatchRoles& roles);

}  // namespace cad::raw

// Entries of a table, inside a function where T names the kind's geometry.
// A real or integer group sets a member, or appends to a list member; a
// point of a list starts with its x and takes y and z after it.
#define RAW_REAL(c, m)                                                                \
    {                                                                                 \
        c, raw::Group<T>::Real, [](T& o, double v) { return o.m = v, true; }, nullptr \
    }
#define RAW_INTEGER(c, m)                                                                                  \
    {                                                                                                      \
        c, raw::Group<T>::Integer, [](T& o, double v) { return o.m = static_cast<int>(v), true; }, nullptr \
    }
#define RAW_TEXT(c, m)                                                               \
    {                                                                                \
        c, raw::Group<T>::Text, nullptr, [](T& o, const std::string& v) { o.m = v; } \
    }
#define RAW_TEXT_APPEND(c, m)                                                         \
    {                                                                                 \
        c, raw::Group<T>::Text, nullptr, [](T& o, const std::string& v) { o.m += v; } \
    }
#define RAW_REAL_LIST(c, m)                                                                    \
    {                                                                                          \
        c, raw::Group<T>::Real, [](T& o, double v) { return o.m.push_back(v), true; }, nullptr \
    }
#define RAW_POINT_LIST(c, m)                                                                                          \
    {c, raw::Group<T>::Real,                                                                                          \
     [](T& o, double v) {                                                                                             \
         return o.m.push_back({v, 0.0, 0.0}), true;                                                                   \
     },                                                                                                               \
     nullptr},                                                                                                        \
        {c + 10, raw::Group<T>::Real, [](T& o, double v) { return !o.m.empty() && (o.m.back().y = v, true); },        \
         nullptr},                                                                                                    \
    {                                                                                                                 \
        c + 20, raw::Group<T>::Real, [](T& o, double v) { return !o.m.empty() && (o.m.back().z = v, true); }, nullptr \
    }
