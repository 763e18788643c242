#pragma once

#include <cstdint>
#include <functional>

namespace cad {

class Database;

// Identifies one object of one open drawing: the drawing and the object's
// DXF handle. Valid while that drawing is open; a default id is null.
class ObjectId {
public:
    ObjectId() = default;
    ObjectId(const Database* database, std::uint64_t handle) : database_(database), handle_(handle) {}

    bool isNull() const { return handle_ == 0 || database_ == nullptr; }
    explicit operator bool() const { return !isNull(); }
    std::uint64_t handle() const { return handle_; }
    const Database* database() const { return database_; }

    friend bool operator==(const ObjectId&, const ObjectId&) = default;

private:
    const Database* database_ = nullptr;
    std::uint64_t handle_ = 0;
};

}  // namespace cad

template <>
struct std::hash<cad::ObjectId> {
    std::size_t operator()(const cad::ObjectId& id) const noexcept {
        return std::hash<std::uint64_t>()(id.handle()) ^ std::hash<const void*>()(id.database());
    }
};
