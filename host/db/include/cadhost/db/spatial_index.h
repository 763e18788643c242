#pragma once

// A spatial index over the entities of one block (model space): which
// entities may lie in a box, without measuring every entity of the block.
//
// The index keeps each entity's box (its geometric extents) in a uniform
// grid; an entity that covers many cells, or lies outside the grid, is kept
// in a short list that every query looks at. It observes its drawing
// (Database::Observer): what changes, is added, erased, or brought back and
// taken out by undo and redo is noted and measured again at the next query,
// so that the index costs what changed, not the whole block. A change of
// another block (what references insert) or of a text style measures the
// references or texts again.
//
//     cad::SpatialIndex index(db.modelSpace());
//     index.forEachIn(window, [&](const cad::Entity& e, const cad::Extents3d& box) { ... });

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "cadhost/db/database.h"

namespace cad {

class SpatialIndex : private Database::Observer {
public:
    // The block must be part of a drawing and outlive the index.
    explicit SpatialIndex(const BlockRecord& block);
    ~SpatialIndex() override;
    SpatialIndex(const SpatialIndex&) = delete;
    SpatialIndex& operator=(const SpatialIndex&) = delete;

    const BlockRecord& block() const { return block_; }

    // Calls visit(const Entity&, const Extents3d& box) for every entity not
    // erased whose box meets `box`, each once, in no particular order.
    // Entities without extents are never visited.
    template <class Visit>
    void forEachIn(const Extents3d& box, Visit&& visit);
    // The entities whose boxes meet `box`.
    std::vector<const Entity*> entitiesIn(const Extents3d& box);
    // The box kept for the entity (empty for one without extents or not in
    // the block).
    Extents3d boxOf(const Entity& entity);
    // The box of all entities with extents.
    Extents3d extents();
    // Entities kept (with extents).
    std::size_t size();

    // Brings the index up to date with the drawing (done by every query).
    void update();

private:
    struct Entry {
        std::uint64_t handle = 0;
        const Entity* entity = nullptr;
        Extents3d box;
        std::uint64_t stamp = 0;  // the query that last visited it
        bool inGrid = false;      // in cells (else in the long list)
        bool live = false;
    };

    void objectChanged(const DbObject& object) override;
    void rebuild();
    void place(std::uint32_t index);
    void unplace(std::uint32_t index);
    void measure(std::uint32_t index, const Entity& entity);
    void refresh(std::uint64_t handle);
    bool cellRange(const Extents3d& box, int& x0, int& y0, int& x1, int& y1) const;
    std::vector<std::uint32_t>& cell(int x, int y) { return cells_[static_cast<std::size_t>(y) * columns_ + x]; }
    template <class Visit>
    void visitCandidates(const Extents3d& box, Visit&& visit);

    const BlockRecord& block_;
    Database& db_;
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> freeEntries_;
    std::unordered_map<std::uint64_t, std::uint32_t> byHandle_;
    std::vector<std::vector<std::uint32_t>> cells_;
    std::vector<std::uint32_t> longList_;  // covers many cells, or lies outside the grid
    double originX_ = 0.0, originY_ = 0.0, cellSize_ = 1.0;
    int columns_ = 0, rows_ = 0;
    std::size_t liveCount_ = 0;
    std::uint64_t stamp_ = 0;
    std::vector<std::uint64_t> dirty_;
    bool referencesDirty_ = false;
    bool textsDirty_ = false;
    bool built_ = false;
};

template <class Visit>
void SpatialIndex::visitCandidates(const Extents3d& box, Visit&& visit) {
    ++stamp_;
    const auto consider = [&](std::uint32_t index) {
        Entry& entry = entries_[index];
        if (!entry.live || entry.stamp == stamp_) return;
        entry.stamp = stamp_;
        const Point3d lo = entry.box.minPoint(), hi = entry.box.maxPoint();
        const Point3d qlo = box.minPoint(), qhi = box.maxPoint();
        if (hi.x < qlo.x || lo.x > qhi.x || hi.y < qlo.y || lo.y > qhi.y) return;
        visit(entry);
    };
    int x0, y0, x1, y1;
    if (cellRange(box, x0, y0, x1, y1)) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                for (std::uint32_t index : cell(x, y)) consider(index);
    }
    for (std::uint32_t index : longList_) consider(index);
}

template <class Visit>
void SpatialIndex::forEachIn(const Extents3d& box, Visit&& visit) {
    update();
    if (box.isEmpty()) return;
    visitCandidates(box, [&](const Entry& entry) { visit(*entry.entity, entry.box); });
}

}  // namespace cad
