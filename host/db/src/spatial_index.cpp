/*
 * Finds the entities of one block by place, through a grid of square cells and a long list for
 * those that do not suit it. Changes in the database are only noted by objectChanged; update later
 * measures what was noted, and boxOf, extents and size call it before they answer. Cells and long
 * list hold indexes into entries_, so an entry keeps its slot while its entity is in the block. An
 * entry must leave its cells by the same box and grid it was placed with.
 */
#include "cadhost/db/spatial_index.h"

#include <algorithm>
#include <cmath>

namespace cad {

namespace {

// About this many entities share a cell when the grid is made; an entity
// covering more cells than this goes to the long list.
constexpr double kEntitiesPerCell = 4.0;
constexpr int kMaxCellsPerEntity = 16;
constexpr int kMaxCellsPerSide = 2048;

// Looks at x and y only, since the grid is flat; z has no say in whether an entity is indexed.
bool Finite(const Extents3d& box) {
    const Point3d lo = box.minPoint(), hi = box.maxPoint();
    return std::isfinite(lo.x) && std::isfinite(lo.y) && std::isfinite(hi.x) && std::isfinite(hi.y);
}

}  // namespace

// The block must already belong to a database, which is dereferenced here and must outlive the
// index, as the destructor unregisters from it.
SpatialIndex::SpatialIndex(const BlockRecord& block) : block_(block), db_(*block.database()) { db_.addObserver(this); }

SpatialIndex::~SpatialIndex() { db_.removeObserver(this); }

// Only takes notes, so a change costs little however often it comes; nothing is measured before
// the next update.
void SpatialIndex::objectChanged(const DbObject& object) {
    if (!built_) return;  // the first update measures everything anyway
    // Entities first: they are what changes by the thousand.
    const auto* entity = dynamic_cast<const Entity*>(&object);
    if (!entity) {
        // A changed style or block record can alter the boxes of many entities without any of them
        // reporting a change, so a flag has update measure all texts or all block references
        // again.
        if (dynamic_cast<const TextStyleRecord*>(&object)) textsDirty_ = true;
        if (dynamic_cast<const BlockRecord*>(&object)) referencesDirty_ = true;
        return;
    }
    const std::uint64_t owner = object.ownerId().handle();
    if (owner == block_.handle()) {
        dirty_.push_back(object.handle());
    } else if (owner != 0) {
        // A sub-entity (a vertex of its polyline), or an entity of another
        // block, which references may insert.
        dirty_.push_back(owner);
        // The owner noted above may be a block instead of an entity; refresh then finds nothing to
        // do, and this flag alone brings the references up to date.
        referencesDirty_ = true;
    }
}

void SpatialIndex::measure(std::uint32_t index, const Entity& entity) {
    Entry& entry = entries_[index];
    entry.entity = &entity;
    entry.box = entity.geomExtents();
    // An entity with an empty or endless box keeps its entry but goes neither into the grid nor
    // the long list, and is not counted.
    entry.live = !entry.box.isEmpty() && Finite(entry.box);
}

// Gives the cells a box touches, both ends included, cut to the grid; false when there is no grid
// or the box lies wholly outside.
bool SpatialIndex::cellRange(const Extents3d& box, int& x0, int& y0, int& x1, int& y1) const {
    if (columns_ == 0 || box.isEmpty()) return false;
    const auto column = [&](double x) { return std::floor((x - originX_) / cellSize_); };
    const auto row = [&](double y) { return std::floor((y - originY_) / cellSize_); };
    // Clamped while still double, because converting a value beyond int's range is undefined.
    const double fx0 = std::max(column(box.minPoint().x), 0.0);
    const double fy0 = std::max(row(box.minPoint().y), 0.0);
    const double fx1 = std::min(column(box.maxPoint().x), columns_ - 1.0);
    const double fy1 = std::min(row(box.maxPoint().y), rows_ - 1.0);
    // Written as a negation so that a NaN is refused too.
    if (!(fx0 <= fx1 && fy0 <= fy1)) return false;
    x0 = static_cast<int>(fx0);
    y0 = static_cast<int>(fy0);
    x1 = static_cast<int>(fx1);
    y1 = static_cast<int>(fy1);
    return true;
}

void SpatialIndex::place(std::uint32_t index) {
    Entry& entry = entries_[index];
    if (!entry.live) return;
    ++liveCount_;
    int x0, y0, x1, y1;
    const Point3d lo = entry.box.minPoint(), hi = entry.box.maxPoint();
    // A box reaching over the edge must not enter the grid: cellRange would cut it, and no cell
    // would stand for the part outside.
    const bool insideGrid = columns_ > 0 && lo.x >= originX_ && lo.y >= originY_ &&
                            hi.x < originX_ + columns_ * cellSize_ && hi.y < originY_ + rows_ * cellSize_;
    // A box over 4 by 4 cells still fits the limit of 16; one over 5 by 4 goes to the long list.
    if (insideGrid && cellRange(entry.box, x0, y0, x1, y1) &&
        static_cast<long>(x1 - x0 + 1) * (y1 - y0 + 1) <= kMaxCellsPerEntity) {
        entry.inGrid = true;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) cell(x, y).push_back(index);
    } else {
        entry.inGrid = false;
        longList_.push_back(index);
    }
}

// Must run before the entry's box is measured anew or the grid is laid anew, since the cells to
// clear are worked out from both.
void SpatialIndex::unplace(std::uint32_t index) {
    Entry& entry = entries_[index];
    if (!entry.live) return;
    --liveCount_;
    // Fills the gap with the last index instead of shifting the rest, so the order within a list
    // means nothing.
    const auto drop = [index](std::vector<std::uint32_t>& list) {
        const auto it = std::find(list.begin(), list.end(), index);
        if (it != list.end()) {
            *it = list.back();
            list.pop_back();
        }
    };
    int x0, y0, x1, y1;
    if (entry.inGrid && cellRange(entry.box, x0, y0, x1, y1)) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) drop(cell(x, y));
    } else {
        drop(longList_);
    }
    entry.live = false;
}

void SpatialIndex::rebuild() {
    // Keeps the boxes measured so far; only the grid is laid anew.
    cells_.clear();
    longList_.clear();
    // Starts from zero because place counts each live entry again.
    liveCount_ = 0;
    Extents3d all;
    std::size_t live = 0;
    for (const Entry& entry : entries_)
        if (entry.live) {
            all.addExtents(entry.box);
            ++live;
        }
    columns_ = rows_ = 0;
    if (live > 0) {
        // The lower bound keeps the cell size above zero for a single point or a line along an
        // axis.
        const double width = std::max(all.width(), 1e-9), height = std::max(all.height(), 1e-9);
        // Square cells, about kEntitiesPerCell entities each, with a border
        // of one cell so that entities moving a little stay inside.
        cellSize_ = std::sqrt(width * height * kEntitiesPerCell / static_cast<double>(live));
        // Keeps a long thin drawing from needing too many cells: 100 entities over 1000000 by 1
        // would get cells of 200 and some 5000 columns; this raises the cell size to about 488.
        cellSize_ = std::max({cellSize_, width / kMaxCellsPerSide, height / kMaxCellsPerSide});
        originX_ = all.minPoint().x - cellSize_;
        originY_ = all.minPoint().y - cellSize_;
        // The two extra are the border, one on either side: width 100 with cells of 20 gives 7
        // columns, from 20 before the drawing to 20 past it.
        columns_ = static_cast<int>(std::ceil(width / cellSize_)) + 2;
        rows_ = static_cast<int>(std::ceil(height / cellSize_)) + 2;
        cells_.resize(static_cast<std::size_t>(columns_) * rows_);
    }
    for (std::uint32_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        if (!entry.live) continue;
        entry.live = true;
        place(i);
    }
}

// Brings one handle up to date, whether its entity is new, changed or gone.
void SpatialIndex::refresh(std::uint64_t handle) {
    const auto found = byHandle_.find(handle);
    const Entity* entity = db_.get<Entity>(db_.idOf(handle));
    // An entity now owned by another block counts as gone from this one.
    if (entity && entity->ownerId().handle() != block_.handle()) entity = nullptr;
    if (found == byHandle_.end()) {
        if (!entity) return;
        std::uint32_t index;
        if (!freeEntries_.empty()) {
            index = freeEntries_.back();
            freeEntries_.pop_back();
        } else {
            index = static_cast<std::uint32_t>(entries_.size());
            entries_.emplace_back();
        }
        entries_[index].handle = handle;
        byHandle_.emplace(handle, index);
        measure(index, *entity);
        place(index);
        return;
    }
    const std::uint32_t index = found->second;
    unplace(index);
    if (!entity) {
        // The slot is emptied and kept for reuse, as erasing it would shift the indexes held
        // elsewhere; update skips it by its zero handle.
        entries_[index] = Entry{};
        byHandle_.erase(found);
        freeEntries_.push_back(index);
        return;
    }
    measure(index, *entity);
    place(index);
}

void SpatialIndex::update() {
    if (!built_) {
        built_ = true;
        entries_.clear();
        byHandle_.clear();
        block_.forEachEntity([&](const Entity& entity) {
            const auto index = static_cast<std::uint32_t>(entries_.size());
            entries_.emplace_back();
            entries_[index].handle = entity.handle();
            byHandle_.emplace(entity.handle(), index);
            measure(index, entity);
        });
        rebuild();
        return;
    }
    if (dirty_.empty() && !referencesDirty_ && !textsDirty_) return;
    std::vector<std::uint64_t> dirty;
    dirty.swap(dirty_);
    // An entity changed many times since the last update is measured once.
    std::sort(dirty.begin(), dirty.end());
    dirty.erase(std::unique(dirty.begin(), dirty.end()), dirty.end());
    for (std::uint64_t handle : dirty) refresh(handle);
    if (referencesDirty_ || textsDirty_) {
        for (std::uint32_t i = 0; i < entries_.size(); ++i) {
            const Entry& entry = entries_[i];
            if (entry.handle == 0) continue;
            const DbObject* object = db_.get(db_.idOf(entry.handle));
            if ((referencesDirty_ && dynamic_cast<const BlockReference*>(object)) ||
                (textsDirty_ && dynamic_cast<const Text*>(object)))
                refresh(entry.handle);
        }
        referencesDirty_ = textsDirty_ = false;
    }
    // Entities that left the grid make the long list long: lay it anew.
    if (longList_.size() > 64 && longList_.size() * 8 > liveCount_) rebuild();
}

std::vector<const Entity*> SpatialIndex::entitiesIn(const Extents3d& box) {
    std::vector<const Entity*> found;
    forEachIn(box, [&](const Entity& entity, const Extents3d&) { found.push_back(&entity); });
    return found;
}

Extents3d SpatialIndex::boxOf(const Entity& entity) {
    update();
    const auto found = byHandle_.find(entity.handle());
    if (found == byHandle_.end() || !entries_[found->second].live) return {};
    return entries_[found->second].box;
}

Extents3d SpatialIndex::extents() {
    update();
    Extents3d all;
    for (const Entry& entry : entries_)
        if (entry.live) all.addExtents(entry.box);
    return all;
}

std::size_t SpatialIndex::size() {
    update();
    return liveCount_;
}

}  // namespace cad
