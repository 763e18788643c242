#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cadhost/db/geometry.h"
#include "cadhost/db/object.h"

namespace cad {

// Colour indices with a meaning of their own.
inline constexpr int kColorByBlock = 0;
inline constexpr int kColorByLayer = 256;
// Lineweights with a meaning of their own (else hundredths of a millimetre).
inline constexpr int kLineweightByLayer = -1;
inline constexpr int kLineweightByBlock = -2;
inline constexpr int kLineweightDefault = -3;

// Something drawn: it lies on a layer and has a colour, a linetype and a
// lineweight. Made with std::make_unique and handed to BlockRecord::append,
// which owns it from then on.
class Entity : public DbObject {
public:
    // Null until set; an entity appended without a layer goes on layer "0".
    ObjectId layerId() const { return layerId_; }
    void setLayer(ObjectId id) {
        willChange();
        layerId_ = id;
    }
    // 0 by block, 1..255 the colour index, 256 by layer (the default).
    int colorIndex() const { return colorIndex_; }
    // As on the platform, whose colour index is 16 bits wide, only the low
    // 16 bits of `index` count; what is then no colour index (above 256) is
    // refused: false, and the colour stays as it was.
    bool setColorIndex(int index) {
        const int color = static_cast<std::uint16_t>(index);
        if (color > kColorByLayer) return false;
        willChange();
        colorIndex_ = color;
        return true;
    }
    // Null means by layer.
    ObjectId linetypeId() const { return linetypeId_; }
    void setLinetype(ObjectId id) {
        willChange();
        linetypeId_ = id;
    }
    double linetypeScale() const { return linetypeScale_; }
    void setLinetypeScale(double scale) {
        willChange();
        linetypeScale_ = scale;
    }
    int lineweight() const { return lineweight_; }
    void setLineweight(int weight) {
        willChange();
        lineweight_ = weight;
    }
    bool isInvisible() const { return invisible_; }

    // The box around the entity's geometry; an empty box for an entity
    // without geometry of its own (an empty text, a kind not modelled).
    virtual Extents3d geomExtents() const { return {}; }
    // Moves, turns or scales the entity. False (and unchanged) when the kind
    // cannot be transformed so: a kind not modelled, a singular matrix, a
    // text or block reference sheared. Uneven scaling turns polyline arcs
    // into short straight pieces and a text's stretch into its width factor.
    virtual bool transformBy(const Matrix3d& matrix) = 0;
    // Whether transformBy would take the matrix, without changing anything:
    // what a command that moves many entities asks first, so that it moves
    // all of them or none.
    virtual bool canTransformBy(const Matrix3d& matrix) const;
    // A copy without handle or owner, with the same layer, colour, linetype,
    // lineweight and extended data.
    virtual std::unique_ptr<Entity> clone() const = 0;

    // The entities read with this one that belong to it, in order: VERTEX
    // after POLYLINE, ATTRIB after INSERT, the closing SEQEND.
    std::vector<const Entity*> subEntities() const;

    // The points where this entity and `other` meet, neither extended, added
    // to `points` in order along this entity. Lines and polylines (bulges
    // included) are supported; false for other kinds.
    bool intersectWith(const Entity& other, std::vector<Point3d>& points) const;

protected:
    Entity() = default;
    Entity(const Entity& other) = default;
    Entity& operator=(const Entity& other) = default;

private:
    friend class Database;
    friend struct dxf::ObjectAccess;
    // The small members first: they fill the end of DbObject's last word.
    bool invisible_ = false;
    bool paperSpace_ = false;
    int colorIndex_ = kColorByLayer;
    int lineweight_ = kLineweightByLayer;
    ObjectId layerId_;
    ObjectId linetypeId_;
    double linetypeScale_ = 1.0;
};

// The thickness and normal of a line, solid or text. Nearly every entity has
// neither (thickness 0, the normal the z axis), so the pair is kept outside
// the entity, and only once either was set to anything else: an entity of a
// large drawing is smaller by the 32 bytes it would take.
class Extrusion {
public:
    Extrusion() = default;
    Extrusion(const Extrusion& other) : values_(other.values_ ? std::make_unique<Values>(*other.values_) : nullptr) {}
    Extrusion& operator=(const Extrusion& other) {
        if (this != &other) values_ = other.values_ ? std::make_unique<Values>(*other.values_) : nullptr;
        return *this;
    }
    Extrusion(Extrusion&&) noexcept = default;
    Extrusion& operator=(Extrusion&&) noexcept = default;
    ~Extrusion() = default;

    double thickness() const { return values_ ? values_->thickness : 0.0; }
    Vector3d normal() const { return values_ ? values_->normal : Vector3d::kZAxis(); }
    void setThickness(double thickness) {
        if (values_ || std::bit_cast<std::uint64_t>(thickness) != 0) values().thickness = thickness;
    }
    void setNormal(const Vector3d& normal) {
        if (values_ || std::bit_cast<std::uint64_t>(normal.x) != 0 || std::bit_cast<std::uint64_t>(normal.y) != 0 ||
            std::bit_cast<std::uint64_t>(normal.z) != std::bit_cast<std::uint64_t>(1.0))
            values().normal = normal;
    }

private:
    struct Values {
        double thickness = 0.0;
        Vector3d normal = Vector3d::kZAxis();
    };
    Values& values() {
        if (!values_) values_ = std::make_unique<Values>();
        return *values_;
    }
    std::unique_ptr<Values> values_;
};

class Line : public Entity {
public:
    Line() = default;
    Line(Point3d start, Point3d end) : start_(start), end_(end) {}
    std::string_view dxfName() const override { return "LINE"; }

    Point3d startPoint() const { return start_; }
    Point3d endPoint() const { return end_; }
    void setStartPoint(Point3d p) {
        willChange();
        start_ = p;
    }
    void setEndPoint(Point3d p) {
        willChange();
        end_ = p;
    }
    double thickness() const { return extrusion_.thickness(); }
    Vector3d normal() const { return extrusion_.normal(); }

    Extents3d geomExtents() const override;
    bool transformBy(const Matrix3d& matrix) override;
    bool canTransformBy(const Matrix3d& matrix) const override;
    std::unique_ptr<Entity> clone() const override;

protected:
    Line& operator=(const Line&) = default;
    std::unique_ptr<DbObject> stateImage() const override { return imageOf(*this); }
    void restoreState(const DbObject& image) override { *this = static_cast<const Line&>(image); }

private:
    friend struct dxf::ObjectAccess;
    Point3d start_{};
    Point3d end_{};
    Extrusion extrusion_;
};

// A lightweight polyline: vertices in the plane of its elevation, each with a
// bulge (tangent of a quarter of the arc's angle to the next vertex, positive
// counter-clockwise) and start and end widths (-1: the constant width).
// The geometry is the plain PolylineData of cadhost_geom.
class Polyline : public Entity {
public:
    using Vertex = PolylineVertex;

    Polyline() = default;
    // Room for `reserve` vertices; the vertices themselves are added.
    explicit Polyline(std::size_t reserve) { data_.vertices.reserve(reserve); }
    explicit Polyline(PolylineData data) : data_(std::move(data)) {}
    std::string_view dxfName() const override { return "LWPOLYLINE"; }

    const PolylineData& data() const { return data_; }
    // The geometry to change in place; counted as a change of the drawing
    // (whoever asks for it mutable is taken to change it).
    PolylineData& data() {
        willChange();
        return data_;
    }
    const std::vector<Vertex>& vertices() const { return data_.vertices; }
    std::size_t numVertices() const { return data_.vertices.size(); }
    void addVertex(Point2d point, double bulge = 0.0, double startWidth = -1.0, double endWidth = -1.0) {
        willChange();
        data_.vertices.push_back({point, bulge, startWidth, endWidth, 0});
    }
    // Inserts before `index` (appends when index >= count).
    void addVertexAt(std::size_t index, const Vertex& vertex);
    // The vertex in world coordinates (elevation and normal applied).
    Point3d vertexPoint(std::size_t index) const;

    bool isClosed() const { return data_.closed; }
    void setClosed(bool closed) {
        willChange();
        data_.closed = closed;
    }
    double elevation() const { return data_.elevation; }
    double constantWidth() const { return data_.constantWidth; }
    void setConstantWidth(double width) {
        willChange();
        data_.constantWidth = width;
    }
    Vector3d normal() const { return data_.normal; }

    // Vertex i lies at parameter i; nothing outside the polyline.
    std::optional<Point3d> pointAtParameter(double parameter) const;
    // The pieces between the given points, in order along the polyline, each
    // with this polyline's layer, colour and other properties. Empty when a
    // point does not lie on the polyline; one copy when no point cuts it.
    std::vector<std::unique_ptr<Polyline>> split(const std::vector<Point3d>& points) const;
    // Gives back spare room; the geometry stays as it is.
    void minimizeMemory() { data_.vertices.shrink_to_fit(); }

    Extents3d geomExtents() const override;
    bool transformBy(const Matrix3d& matrix) override;
    bool canTransformBy(const Matrix3d& matrix) const override;
    std::unique_ptr<Entity> clone() const override;

protected:
    Polyline& operator=(const Polyline&) = default;
    std::unique_ptr<DbObject> stateImage() const override { return imageOf(*this); }
    void restoreState(const DbObject& image) override { *this = static_cast<const Polyline&>(image); }

private:
    friend struct dxf::ObjectAccess;
    PolylineData data_;
};

// A filled area of three or four corners, in the DXF order: the fourth corner
// lies diagonally opposite the first (a rectangle is 1, 2, 4, 3 going round).
// With three corners the fourth equals the third.
class Solid : public Entity {
public:
    Solid() = default;
    Solid(Point3d a, Point3d b, Point3d c) : corners_{a, b, c, c} {}
    Solid(Point3d a, Point3d b, Point3d c, Point3d d) : corners_{a, b, c, d} {}
    std::string_view dxfName() const override { return "SOLID"; }

    Point3d corner(int index) const { return corners_.at(static_cast<std::size_t>(index)); }
    void setCorner(int index, Point3d p) {
        willChange();
        corners_.at(static_cast<std::size_t>(index)) = p;
    }

    Extents3d geomExtents() const override;
    bool transformBy(const Matrix3d& matrix) override;
    bool canTransformBy(const Matrix3d& matrix) const override;
    std::unique_ptr<Entity> clone() const override;

protected:
    Solid& operator=(const Solid&) = default;
    std::unique_ptr<DbObject> stateImage() const override { return imageOf(*this); }
    void restoreState(const DbObject& image) override { *this = static_cast<const Solid&>(image); }

private:
    friend struct dxf::ObjectAccess;
    std::array<Point3d, 4> corners_{};
    Extrusion extrusion_;
};

// One line of text. Left aligned on the base line (modes 0/0) it stands at
// its position; in any other mode at its alignment point (both points for
// aligned and fit).
class Text : public Entity {
public:
    enum HorizontalMode { Left = 0, Center = 1, Right = 2, Aligned = 3, Middle = 4, Fit = 5 };
    enum VerticalMode { Baseline = 0, Bottom = 1, VMiddle = 2, Top = 3 };

    Text() = default;
    std::string_view dxfName() const override { return "TEXT"; }

    const std::string& textString() const { return text_; }
    void setTextString(std::string text) {
        willChange();
        text_ = std::move(text);
    }
    // Null until set; a text appended without a style gets "Standard".
    ObjectId textStyleId() const { return styleId_; }
    void setTextStyle(ObjectId id) {
        willChange();
        styleId_ = id;
    }
    double height() const { return height_; }
    void setHeight(double height) {
        willChange();
        height_ = height;
    }
    double rotation() const { return rotation_; }
    void setRotation(double radians) {
        willChange();
        rotation_ = radians;
    }
    double widthFactor() const { return widthFactor_; }
    void setWidthFactor(double factor) {
        willChange();
        widthFactor_ = factor;
    }
    double oblique() const { return oblique_; }
    void setOblique(double radians) {
        willChange();
        oblique_ = radians;
    }
    int horizontalMode() const { return horizontalMode_; }
    void setHorizontalMode(int mode) {
        willChange();
        horizontalMode_ = mode;
    }
    int verticalMode() const { return verticalMode_; }
    void setVerticalMode(int mode) {
        willChange();
        verticalMode_ = mode;
    }
    Point3d position() const { return position_; }
    void setPosition(Point3d p) {
        willChange();
        position_ = p;
    }
    Point3d alignmentPoint() const { return alignment_; }
    void setAlignmentPoint(Point3d p) {
        willChange();
        alignment_ = p;
    }
    bool isLeftBaseline() const { return horizontalMode_ == Left && verticalMode_ == Baseline; }

    // From the metrics of the style's font (the glyphs' ink), placed by the
    // modes; nothing for an empty string.
    Extents3d geomExtents() const override;
    bool transformBy(const Matrix3d& matrix) override;
    bool canTransformBy(const Matrix3d& matrix) const override;
    std::unique_ptr<Entity> clone() const override;

protected:
    Text& operator=(const Text&) = default;
    std::unique_ptr<DbObject> stateImage() const override { return imageOf(*this); }
    void restoreState(const DbObject& image) override { *this = static_cast<const Text&>(image); }

private:
    friend struct dxf::ObjectAccess;
    std::string text_;
    ObjectId styleId_;
    double height_ = 2.5;
    double rotation_ = 0.0;
    double widthFactor_ = 1.0;
    double oblique_ = 0.0;
    int horizontalMode_ = Left;
    int verticalMode_ = Baseline;
    int generation_ = 0;
    Point3d position_{};
    Point3d alignment_{};
    Extrusion extrusion_;
};

// An insertion of a block definition.
class BlockReference : public Entity {
public:
    BlockReference() = default;
    BlockReference(Point3d position, ObjectId blockId) : blockId_(blockId), position_(position) {}
    std::string_view dxfName() const override { return "INSERT"; }

    ObjectId blockId() const { return blockId_; }
    void setBlock(ObjectId id) {
        willChange();
        blockId_ = id;
    }
    Point3d position() const { return position_; }
    void setPosition(Point3d p) {
        willChange();
        position_ = p;
    }
    Vector3d scale() const { return scale_; }
    void setScale(Vector3d scale) {
        willChange();
        scale_ = scale;
    }
    double rotation() const { return rotation_; }
    void setRotation(double radians) {
        willChange();
        rotation_ = radians;
    }

    // Block coordinates to the coordinates the reference lies in.
    Matrix3d blockTransform() const;
    // Copies of the block's entities, transformed into place; they keep their
    // layers and colours (by block stays by block). Entities that cannot be
    // transformed so (most kinds not modelled, shear) are left out; see
    // canExplode. Empty when the block is missing.
    std::vector<std::unique_ptr<Entity>> explode() const;
    // True when explode() leaves nothing of the block out, so that the
    // reference can be replaced by its parts without loss.
    bool canExplode() const;

    Extents3d geomExtents() const override;
    // Its attributes (ATTRIB after it) move with it; it refuses what they
    // refuse.
    bool transformBy(const Matrix3d& matrix) override;
    bool canTransformBy(const Matrix3d& matrix) const override;
    std::unique_ptr<Entity> clone() const override;

protected:
    BlockReference& operator=(const BlockReference&) = default;
    std::unique_ptr<DbObject> stateImage() const override { return imageOf(*this); }
    void restoreState(const DbObject& image) override { *this = static_cast<const BlockReference&>(image); }

private:
    friend struct dxf::ObjectAccess;
    ObjectId blockId_;
    Point3d position_{};
    Vector3d scale_{1.0, 1.0, 1.0};
    double rotation_ = 0.0;
    Vector3d normal_{0.0, 0.0, 1.0};
};

// An entity of a kind the database does not model, kept as read.
class RawEntity : public Entity {
public:
    RawEntity(std::string dxfName, std::vector<RawTag> tags);
    std::string_view dxfName() const override { return dxfName_; }
    const std::vector<RawTag>& tags() const { return tags_; }
    // A number that changes whenever the groups change and that two entities
    // share only while one is an unchanged copy of the other: what a cache of
    // the geometry read from the groups is keyed by.
    std::uint64_t revision() const { return revision_; }

    // The groups as a whole (after a transform, for a copy that shows a
    // block of its own): a change like any other.
    void replaceGroups(std::vector<RawTag> tags);

    // The kinds TransformedGroups (raw_geometry.h) knows are moved, turned,
    // evenly scaled and (where it stays right) mirrored in the drawing's
    // plane, with the entities read with them (an old polyline's vertices)
    // and, for a dimension, the block that shows it; other kinds, and groups
    // that are no numbers, refuse.
    bool transformBy(const Matrix3d& matrix) override;
    bool canTransformBy(const Matrix3d& matrix) const override;
    std::unique_ptr<Entity> clone() const override;
    // The box of the common kinds (points, circles, arcs, ellipses, splines,
    // leaders, faces, hatches by their boundaries, multi-line texts by their
    // reference box) from their groups, in the drawing plane; empty for
    // other kinds.
    Extents3d geomExtents() const override;

protected:
    RawEntity& operator=(const RawEntity&) = default;
    std::unique_ptr<DbObject> stateImage() const override { return imageOf(*this); }
    // Restored groups take a new revision: caches keyed by it read them again.
    void restoreState(const DbObject& image) override;

private:
    friend struct dxf::ObjectAccess;
    // Before the groups change: counts the change (and keeps the undo image),
    // and takes a new revision.
    void changed();
    std::string dxfName_;
    std::vector<RawTag> tags_;
    std::uint64_t revision_ = 0;
};

}  // namespace cad
