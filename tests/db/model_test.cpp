// The drawing model: tables, blocks, entities, dictionaries, xrecords,
// explode, extents, linetypes and the change counter.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "cadhost/db/database.h"
#include "support/temp_folder.h"

namespace cad {
namespace {

// Builds small drawings in memory and checks what a caller sees of them: objects found by id or
// name, geometry after explode and transform, linetype files, and drawings written as DXF text and
// read back. Objects are handed over as unique_ptr and afterwards reached through the ObjectId
// that add(), append() or setAt() returned; a null id means that none was given. No drawing is
// shared between tests, so they can run in any order. The change counter tests build theirs with
// ChangeFixture and compare the counter before and after a step, since filling the fixture counts
// as well.
TEST(SymbolTable, LookUpIgnoresErasedRecordsAndCase) {
    auto db = Database::createDefault();
    const ObjectId first = db->layers().add(std::make_unique<LayerRecord>("Profil"));
    // The lines below dereference what this id leads to, so the test must stop here if the record
    // was refused.
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(db->layers().lookup("PROFIL"), first);
    // A second record of a name in use is refused.
    EXPECT_TRUE(db->layers().add(std::make_unique<LayerRecord>("profil")).isNull());

    db->get<LayerRecord>(first)->erase();
    EXPECT_TRUE(db->layers().lookup("Profil").isNull());
    // The id itself does not become null when its record is erased; it just leads nowhere any
    // more. Code that keeps ids has to check the result of get(), not isNull().
    EXPECT_EQ(db->get<LayerRecord>(first), nullptr);
    // Once erased, the name can be used again, with a new id.
    const ObjectId second = db->layers().add(std::make_unique<LayerRecord>("Profil"));
    ASSERT_FALSE(second.isNull());
    // The erased record is not brought back to life. An id kept from before the erase therefore
    // stays dead, although a record of the same name exists again.
    EXPECT_NE(second, first);
    EXPECT_EQ(db->layers().lookup("Profil"), second);
    // The table has by now seen an add, an erase and a second add of the same name. Both ways of
    // counting must treat the erased record alike.
    EXPECT_EQ(db->layers().records().size(), db->layers().size());
}

TEST(SymbolTable, LookUpFollowsRenames) {
    // Names are found through an index of the table; renaming a record
    // files it under its new name, also when two records then share a name
    // (the first in the table stands).
    auto db = Database::createDefault();
    const ObjectId a = db->layers().add(std::make_unique<LayerRecord>("A"));
    const ObjectId b = db->layers().add(std::make_unique<LayerRecord>("B"));
    // The table order is a, then b, and stays so through all the renames below. That order, not
    // the time of a rename, decides who is found when a name is held twice.
    db->get<LayerRecord>(a)->setName("Wasser");
    EXPECT_TRUE(db->layers().lookup("A").isNull());
    EXPECT_EQ(db->layers().lookup("WASSER"), a);
    // Unlike add(), setName() does not refuse a name in use. Both records are now called Wasser
    // apart from case, and a is found because it comes first.
    db->get<LayerRecord>(b)->setName("wasser");
    EXPECT_EQ(db->layers().lookup("Wasser"), a);
    db->get<LayerRecord>(a)->setName("A");
    // Taking the name away from a must uncover b, which has had it all along. An index that merely
    // dropped the entry of the old name would find nothing here.
    EXPECT_EQ(db->layers().lookup("Wasser"), b);
    EXPECT_EQ(db->layers().lookup("a"), a);
    db->get<LayerRecord>(b)->setName("A");
    EXPECT_EQ(db->layers().lookup("A"), a) << "the earlier record stands";
    db->get<LayerRecord>(a)->erase();
    // Erasing uncovers the second holder just as renaming does: a is gone, so the name leads to b.
    EXPECT_EQ(db->layers().lookup("A"), b);

    // Renamed before it is added, and in a drawing read from a file.
    auto record = std::make_unique<LayerRecord>("Vorher");
    // At this point the record belongs to no table that could note the rename. add() has to file
    // it under the name it has on arrival, not the one it was constructed with.
    record->setName("Nachher");
    const ObjectId added = db->layers().add(std::move(record));
    EXPECT_EQ(db->layers().lookup("Nachher"), added);
    EXPECT_TRUE(db->layers().lookup("Vorher").isNull());
    // The records of this drawing are made by the reader instead of by the calls above. Renaming
    // one of them shows that they too are tied to the index of their table.
    auto read = Database::readDxfText(db->writeDxfText(), "umbenannt.dxf");
    ASSERT_TRUE(read.ok());
    LayerRecord* kept = read.value()->layers().find("Nachher");
    ASSERT_NE(kept, nullptr);
    kept->setName("Zuletzt");
    EXPECT_EQ(read.value()->layers().find("zuletzt"), kept);
    EXPECT_EQ(read.value()->layers().find("Nachher"), nullptr);
}

TEST(Database, DefaultDrawingHasTheStandardRecords) {
    auto db = Database::createDefault();
    for (const char* name : {"ByBlock", "ByLayer", "Continuous"}) EXPECT_TRUE(db->linetypes().has(name)) << name;
    EXPECT_TRUE(db->layers().has("0"));
    EXPECT_TRUE(db->textStyles().has("Standard"));
    EXPECT_FALSE(db->modelSpaceId().isNull());
    EXPECT_FALSE(db->paperSpaceId().isNull());
    EXPECT_NE(db->get<Dictionary>(db->namedObjectsDictionaryId()), nullptr);
    EXPECT_FALSE(db->namedObjectsDictionary().getAt("ACAD_LAYOUT").isNull());
    // Two null ids would also compare equal, but the checks above have already shown that both the
    // layer and the linetype exist.
    EXPECT_EQ(db->get<LayerRecord>(db->layers().lookup("0"))->linetypeId(), db->linetypes().lookup("Continuous"));
}

// erase() reports a refusal by returning false and leaves the object in place. The objects tried
// first are those that other code reaches without checking, such as the model space and layer "0".
TEST(Database, WhatEveryDrawingNeedsCannotBeErased) {
    auto db = Database::createDefault();
    EXPECT_FALSE(db->get<BlockRecord>(db->modelSpaceId())->erase());
    EXPECT_FALSE(db->get<BlockRecord>(db->paperSpaceId())->erase());
    EXPECT_FALSE(db->layers().find("0")->erase());
    EXPECT_FALSE(db->linetypes().find("Continuous")->erase());
    EXPECT_FALSE(db->namedObjectsDictionary().erase());
    // modelSpace() returns a reference and so has no null to report a missing block with. That is
    // why the check is that it does not throw.
    EXPECT_NO_THROW(db->modelSpace());
    EXPECT_FALSE(db->modelSpaceId().isNull());
    // Everything else can go.
    const ObjectId layer = db->layers().add(std::make_unique<LayerRecord>("Weg"));
    EXPECT_TRUE(db->get<LayerRecord>(layer)->erase());
    // Being made by createDefault() does not protect an object: this dictionary is there from the
    // start, as the lookup shows, and may still be erased.
    EXPECT_TRUE(db->get<Dictionary>(db->namedObjectsDictionary().getAt("ACAD_GROUP"))->erase());
}

// get<T>() answers with null instead of failing when the id is null, comes from another drawing or
// leads to another kind of object. Callers can therefore use it as a type test.
TEST(Database, GetChecksKindAndDrawing) {
    auto db = Database::createDefault();
    auto other = Database::createDefault();
    const ObjectId line = db->modelSpace().append(std::make_unique<Line>(Point3d(0, 0, 0), Point3d(1, 0, 0)));
    EXPECT_NE(db->get<Line>(line), nullptr);
    // A base class is accepted as well, so code that only needs what all entities share can ask
    // for Entity.
    EXPECT_NE(db->get<Entity>(line), nullptr);
    EXPECT_EQ(db->get<Text>(line), nullptr);
    // An id is good only in the drawing that gave it out. Code that works with two drawings has to
    // keep their ids apart.
    EXPECT_EQ(other->get<Line>(line), nullptr);
    EXPECT_EQ(db->get<Line>(ObjectId()), nullptr);
    // An entity appended without a layer goes on layer "0", a text without a
    // style gets "Standard".
    EXPECT_EQ(db->get<Line>(line)->layerId(), db->layers().lookup("0"));
    // This text has no style and no layer set; append() fills in what is missing at the moment the
    // entity enters the drawing.
    const ObjectId text = db->modelSpace().append(std::make_unique<Text>());
    EXPECT_EQ(db->get<Text>(text)->textStyleId(), db->textStyles().lookup("Standard"));
    EXPECT_EQ(db->get<Line>(line)->ownerId(), db->modelSpaceId());
}

TEST(Database, NewObjectsGetHandlesFromTheSeedUpward) {
    auto db = Database::createDefault();
    // The seed is the next handle to be given out, so it has to be read before the first append.
    // With a seed of s the two lines get s and s + 1, and the seed then stands at s + 2: an entity
    // uses up exactly one handle.
    const std::uint64_t seed = db->handseed();
    const ObjectId a = db->modelSpace().append(std::make_unique<Line>());
    const ObjectId b = db->modelSpace().append(std::make_unique<Line>());
    EXPECT_EQ(a.handle(), seed);
    EXPECT_EQ(b.handle(), seed + 1);
    EXPECT_EQ(db->handseed(), seed + 2);
}

// Erasing and freeing are two steps. eraseEntities() makes the entities unreachable by id at once,
// while removeErased() clears them out of the block and must leave the living ones with their ids.
TEST(BlockRecord, ErasedEntitiesCanBeFreed) {
    auto db = Database::createDefault();
    BlockRecord& ms = db->modelSpace();
    const ObjectId first = ms.append(std::make_unique<Line>());
    ms.eraseEntities();
    const ObjectId second = ms.append(std::make_unique<Line>());
    // The answer is the same before and after removeErased(), so a caller cannot tell from get()
    // whether an erased entity has been freed yet.
    EXPECT_EQ(db->get(first), nullptr);
    ms.removeErased();
    EXPECT_EQ(db->get(first), nullptr);
    ASSERT_EQ(ms.entities().size(), 1u);
    // Only the line appended after the erase is left. It has moved to the front of the list, so
    // positions in entities() do not survive removeErased(), whereas ids do.
    EXPECT_EQ(ms.entities()[0]->id(), second);
    EXPECT_NE(db->get<Line>(second), nullptr);
    // Handles are not given out again.
    EXPECT_GT(ms.append(std::make_unique<Line>()).handle(), second.handle());
}

// A block may be filled before it belongs to a drawing. Ids, owner and default layer can only be
// settled when add() takes it in, and add() has to do that for its entities too.
TEST(BlockRecord, BuiltOutsideTheTableAndAddedLater) {
    auto db = Database::createDefault();
    const ObjectId layer = db->layers().add(std::make_unique<LayerRecord>("Band"));
    auto block = std::make_unique<BlockRecord>("CHVT_TEMP_PROFILE_BLOCK");
    auto line = std::make_unique<Line>(Point3d(0, 0, 0), Point3d(5, 0, 0));
    line->setLayer(layer);
    line->setColorIndex(3);
    // Not in a drawing yet: no ids.
    EXPECT_TRUE(block->append(std::move(line)).isNull());
    EXPECT_TRUE(block->append(std::make_unique<Solid>(Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(0, 1, 0))).isNull());
    // The null ids above are no refusal: outside a drawing append() takes the entity but has no id
    // to give. The count is what shows that both were taken.
    ASSERT_EQ(block->entities().size(), 2u);

    const ObjectId blockId = db->blocks().add(std::move(block));
    ASSERT_FALSE(blockId.isNull());
    const BlockRecord* added = db->get<BlockRecord>(blockId);
    ASSERT_NE(added, nullptr);
    // The ids come in the order of appending, so the first is the line and the second the solid.
    const std::vector<ObjectId> ids = added->entityIds();
    ASSERT_EQ(ids.size(), 2u);
    const Line* stored = db->get<Line>(ids[0]);
    ASSERT_NE(stored, nullptr);
    // Layer and colour were set while the line was still loose. add() may only fill gaps and must
    // not overwrite them with defaults.
    EXPECT_EQ(stored->layerId(), layer);
    EXPECT_EQ(stored->colorIndex(), 3);
    EXPECT_EQ(stored->ownerId(), blockId);
    // The solid came without a layer. It gets layer "0" when the block enters the drawing, since a
    // loose block has no layer table to look that up in.
    EXPECT_EQ(db->get<Solid>(ids[1])->layerId(), db->layers().lookup("0"));

    // Erasing the block and making one of the same name again.
    db->get<BlockRecord>(blockId)->erase();
    EXPECT_TRUE(db->blocks().lookup("CHVT_TEMP_PROFILE_BLOCK").isNull());
    // An erased block does not occupy its name. Code that rebuilds a temporary block under a fixed
    // name relies on this, because add() refuses a name that is still in use.
    EXPECT_FALSE(db->blocks().add(std::make_unique<BlockRecord>("CHVT_TEMP_PROFILE_BLOCK")).isNull());
}

TEST(Dictionary, NestedDictionariesAndXrecordItemsExact) {
    auto db = Database::createDefault();
    const ObjectId layer = db->layers().lookup("0");
    Dictionary& root = db->namedObjectsDictionary();
    EXPECT_TRUE(root.getAt("CHVT_Applications").isNull());
    // The dictionary is handed over empty and filled afterwards through the pointer from getAt(),
    // because only an object in the drawing has an id and can take entries of its own.
    const ObjectId appsId = root.setAt("CHVT_Applications", std::make_unique<Dictionary>());
    auto* apps = root.getAt<Dictionary>("CHVT_Applications");
    ASSERT_NE(apps, nullptr);
    EXPECT_EQ(apps->id(), appsId);
    EXPECT_EQ(apps->ownerId(), root.id());

    // The list holds what is easily lost on the way: group codes that occur more than once, a
    // number near the lower end of what a double holds, an empty string, an object id among plain
    // values and a letter outside ASCII. The order counts too.
    const TypedValues items = {{1, "Version_1.0"}, {90, 50000},  {90, -7}, {40, 0.1},
                               {40, 1e-300},       {330, layer}, {1, ""},  {1, "Überschrift"}};
    apps->setAt("CHVT_Profiles_Settings", std::make_unique<Xrecord>(items));
    auto* xrecord = apps->getAt<Xrecord>("CHVT_Profiles_Settings");
    ASSERT_NE(xrecord, nullptr);
    EXPECT_EQ(xrecord->items(), items);
    // The sixth item is the one with code 330. It has to come back as an id that still compares
    // equal, not as a number or text.
    EXPECT_EQ(xrecord->items()[5].id(), layer);
    // The entry exists but is of another kind, and the typed getAt() then returns null. Null alone
    // therefore does not prove that the name is free; the untyped getAt() does.
    EXPECT_EQ(apps->getAt<Dictionary>("CHVT_Profiles_Settings"), nullptr);

    // Replacing an entry erases what stood there.
    const ObjectId old = apps->getAt("CHVT_Profiles_Settings");
    // The pointer xrecord still refers to the entry being replaced here, so it must not be used
    // again until it has been fetched anew below.
    apps->setAt("CHVT_Profiles_Settings", std::make_unique<Xrecord>(TypedValues{{1, "neu"}}));
    EXPECT_EQ(db->get(old), nullptr);
    EXPECT_EQ(apps->getAt<Xrecord>("CHVT_Profiles_Settings")->items().size(), 1u);
    // The name is taken over by the new object instead of being listed twice.
    EXPECT_EQ(apps->entries().size(), 1u);

    xrecord = apps->getAt<Xrecord>("CHVT_Profiles_Settings");
    xrecord->setItems(items);
    EXPECT_EQ(xrecord->items(), items);

    // A dictionary not in a drawing cannot take objects.
    Dictionary loose;
    // A block outside a drawing does take entities, but a dictionary refuses, and the null id here
    // is a real refusal.
    EXPECT_TRUE(loose.setAt("x", std::make_unique<Xrecord>()).isNull());
}

// Each point of the block goes through the same steps: subtract the block's origin, scale, turn,
// then add the insertion point. All the expected numbers below follow from that order.
TEST(BlockReference, ExplodeTransformsAndKeepsLayersAndColours) {
    auto db = Database::createDefault();
    const ObjectId layer = db->layers().add(std::make_unique<LayerRecord>("Marke"));
    auto block = std::make_unique<BlockRecord>("M");
    block->setOrigin(Point3d(1, 0, 0));
    auto line = std::make_unique<Line>(Point3d(1, 0, 0), Point3d(3, 0, 0));
    line->setLayer(layer);
    // Explode leaves "by block" as it stands and does not replace it with the colour of the
    // reference. A caller who wants the visible colour has to work it out.
    line->setColorIndex(kColorByBlock);
    block->append(std::move(line));
    auto pline = std::make_unique<Polyline>();
    pline->addVertex(Point2d(1, 0));
    // A bulge belongs to the vertex at which its segment starts, and 1.0 stands for a half circle.
    pline->addVertex(Point2d(1, 1), 1.0);
    pline->addVertex(Point2d(2, 1));
    pline->setColorIndex(5);
    block->append(std::move(pline));
    auto text = std::make_unique<Text>();
    text->setTextString("A");
    text->setPosition(Point3d(2, 0, 0));
    text->setHeight(1.0);
    block->append(std::move(text));
    const ObjectId blockId = db->blocks().add(std::move(block));

    // The reference is never appended to a drawing. The block id is enough to find the definition,
    // and the exploded parts belong to the caller as loose entities.
    BlockReference ref(Point3d(10, 10, 0), blockId);
    ref.setScale(Vector3d(2, 2, 2));
    ref.setRotation(M_PI / 2);
    const std::vector<std::unique_ptr<Entity>> parts = ref.explode();
    ASSERT_EQ(parts.size(), 3u);

    const auto* l = dynamic_cast<const Line*>(parts[0].get());
    ASSERT_NE(l, nullptr);
    // (1,0) is the base point: it lands on the insertion point; (3,0) is 2
    // along x, scaled to 4 and turned to +y.
    EXPECT_NEAR(l->startPoint().x, 10, 1e-9);
    EXPECT_NEAR(l->startPoint().y, 10, 1e-9);
    EXPECT_NEAR(l->endPoint().x, 10, 1e-9);
    EXPECT_NEAR(l->endPoint().y, 14, 1e-9);
    EXPECT_EQ(l->layerId(), layer);
    EXPECT_EQ(l->colorIndex(), kColorByBlock);

    const auto* p = dynamic_cast<const Polyline*>(parts[1].get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->colorIndex(), 5);
    // An even scaling does not alter the shape of an arc, so the bulge comes through unchanged and
    // can be compared exactly.
    EXPECT_EQ(p->vertices()[1].bulge, 1.0);
    // The vertex (2,1) is (1,1) from the origin of the block, (2,2) after scaling and (-2,2) after
    // the quarter turn, which puts it at (8,12).
    EXPECT_NEAR(p->vertexPoint(2).x, 8, 1e-9);
    EXPECT_NEAR(p->vertexPoint(2).y, 12, 1e-9);

    const auto* t = dynamic_cast<const Text*>(parts[2].get());
    ASSERT_NE(t, nullptr);
    // A text has no corner points to transform, so scale and turn have to go into its own height
    // and rotation: 1.0 times 2, and a quarter turn.
    EXPECT_NEAR(t->height(), 2.0, 1e-12);
    EXPECT_NEAR(t->rotation(), M_PI / 2, 1e-12);
    EXPECT_NEAR(t->position().y, 12, 1e-9);

    // Uneven scaling stretches a text into height and width factor.
    BlockReference stretched(Point3d(0, 0, 0), blockId);
    stretched.setScale(Vector3d(3, 2, 1));
    const auto stretchedParts = stretched.explode();
    ASSERT_EQ(stretchedParts.size(), 3u);
    const auto* st = dynamic_cast<const Text*>(stretchedParts[2].get());
    ASSERT_NE(st, nullptr);
    // The height follows the scale in y, 1.0 times 2. The width factor takes up the rest, 3 / 2 =
    // 1.5, so that the letters come out 3 times as wide in all.
    EXPECT_NEAR(st->height(), 2.0, 1e-12);
    EXPECT_NEAR(st->widthFactor(), 1.5, 1e-12);
    // The text stands at x = 2, one unit from the origin of the block, and the scale of 3 applies
    // to that distance.
    EXPECT_NEAR(st->position().x, 3.0, 1e-12);
    // The polyline's half circle (from (1,0) over (1.5,0.5) to (1,1)),
    // stretched unevenly, becomes short straight pieces on the stretched curve.
    const auto* sp = dynamic_cast<const Polyline*>(stretchedParts[1].get());
    ASSERT_NE(sp, nullptr);
    EXPECT_GT(sp->numVertices(), 10u);
    // An arc stretched unevenly is part of an ellipse, which no bulge can describe. Each piece
    // must therefore be straight.
    for (const Polyline::Vertex& v : sp->vertices()) EXPECT_EQ(v.bulge, 0.0);
    const Extents3d arcBox = sp->geomExtents();
    EXPECT_NEAR(arcBox.minPoint().y, 0.0, 1e-9);
    EXPECT_NEAR(arcBox.maxPoint().y, 2.0, 1e-9);
    EXPECT_NEAR(sp->vertexPoint(sp->numVertices() / 2).x, 1.5, 0.05);  // near the arc's rightmost point

    // The block itself is untouched.
    EXPECT_NEAR(db->get<BlockRecord>(blockId)->entities()[0]->geomExtents().maxPoint().x, 3, 1e-12);
    // A reference to a missing block explodes into nothing.
    EXPECT_TRUE(BlockReference(Point3d(), ObjectId()).explode().empty());
    // An empty result of explode() could also come from an empty block. canExplode() is what tells
    // a missing block apart.
    EXPECT_FALSE(BlockReference(Point3d(), ObjectId()).canExplode());
    EXPECT_TRUE(ref.canExplode());
    // Of the kinds not modelled, circles and arcs come along; others cannot
    // be exploded into place.
    const std::vector<RawTag> arcTags = {{100, "AcDbEntity"}, {8, "0"},    {100, "AcDbCircle"}, {10, "2"}, {20, "0"},
                                         {30, "0"},           {40, "0.5"}, {100, "AcDbArc"},    {50, "0"}, {51, "90"}};
    // The arc goes into the definition after the reference was made and already exploded.
    // explode() has to read the block afresh at each call for the arc to show up.
    db->get<BlockRecord>(blockId)->append(std::make_unique<RawEntity>("ARC", arcTags));
    EXPECT_TRUE(ref.canExplode());
    const auto withArc = ref.explode();
    ASSERT_EQ(withArc.size(), 4u);
    const auto* arc = dynamic_cast<const RawEntity*>(withArc[3].get());
    ASSERT_NE(arc, nullptr);
    // Centre (2,0): 1 from the base point, scaled 2, turned to +y; radius 1;
    // the quarter arc turned by 90 degrees.
    const std::vector<RawTag> movedArc = {{100, "AcDbEntity"}, {8, "0"},     {100, "AcDbCircle"}, {10, "10.0"},
                                          {20, "12.0"},        {30, "0.0"},  {40, "1.0"},         {100, "AcDbArc"},
                                          {50, "90.0"},        {51, "180.0"}};
    // The groups are compared as text. Transformed numbers are written anew, "2" becoming "10.0",
    // and even the unchanged height appears as "0.0", while layer, subclass markers and the order
    // of the groups stay as they were.
    EXPECT_EQ(arc->tags(), movedArc);
    db->get<BlockRecord>(blockId)->append(std::make_unique<RawEntity>("HATCH", std::vector<RawTag>{{10, "0"}}));
    // One entity that cannot be transformed is enough for the answer no, yet explode() still
    // delivers the other four and leaves the hatch out. Callers who must not lose anything have to
    // ask canExplode() first.
    EXPECT_FALSE(ref.canExplode());
    EXPECT_EQ(ref.explode().size(), 4u);
    // Mirrored, an arc runs the other way round.
    RawEntity mirroredArc("ARC", arcTags);
    // Mirroring at the plane x = 0 turns an angle a into 180 - a and reverses the direction. Arcs
    // are stored counterclockwise, so start and end must change places: 0 to 90 becomes 180 - 90 =
    // 90 to 180 - 0 = 180.
    ASSERT_TRUE(mirroredArc.transformBy(Matrix3d::mirroring(Point3d(0, 0, 0), Vector3d(1, 0, 0))));
    EXPECT_EQ(mirroredArc.tags()[3].value, "-2.0");
    EXPECT_EQ(mirroredArc.tags()[8].value, "90.0");
    EXPECT_EQ(mirroredArc.tags()[9].value, "180.0");
}

// Explode goes down one level only: a nested reference comes out as a reference, with the outer
// transform folded into its own position, rotation and scale.
TEST(BlockReference, NestedReferencesExplodeWithTheirOwnScale) {
    auto db = Database::createDefault();
    auto inner = std::make_unique<BlockRecord>("Innen");
    inner->append(std::make_unique<Line>(Point3d(0, 0, 0), Point3d(1, 1, 0)));
    const ObjectId innerId = db->blocks().add(std::move(inner));
    auto outer = std::make_unique<BlockRecord>("Aussen");
    auto nested = std::make_unique<BlockReference>(Point3d(1, 0, 0), innerId);
    // After a quarter turn the uneven outer stretch still leaves the inner axes at right angles.
    // At an angle in between it would shear them, which a rotation and three scale factors cannot
    // express.
    nested->setRotation(M_PI / 2);
    outer->append(std::move(nested));
    const ObjectId outerId = db->blocks().add(std::move(outer));

    BlockReference ref(Point3d(10, 0, 0), outerId);
    ref.setScale(Vector3d(2, 3, 1));
    const auto parts = ref.explode();
    ASSERT_EQ(parts.size(), 1u);
    const auto* r = dynamic_cast<const BlockReference*>(parts[0].get());
    ASSERT_NE(r, nullptr);
    // The nested reference sits at x = 1, stretched by 2 to 2 and moved by 10.
    EXPECT_NEAR(r->position().x, 12, 1e-12);
    // Turned by 90 degrees inside a reference stretched 2 by 3: its own x
    // axis now lies along y, stretched 3, its y axis along -x, stretched 2.
    EXPECT_NEAR(r->rotation(), M_PI / 2, 1e-12);
    EXPECT_NEAR(r->scale().x, 3, 1e-12);
    EXPECT_NEAR(r->scale().y, 2, 1e-12);
    // Both ways lead to the same line.
    const auto lines = r->explode();
    ASSERT_EQ(lines.size(), 1u);
    const auto* l = dynamic_cast<const Line*>(lines[0].get());
    ASSERT_NE(l, nullptr);
    // (1,1) in the inner block: turned to (-1,1), placed at (1,0): (0,1);
    // stretched 2 by 3 and moved by (10,0): (10,3).
    EXPECT_NEAR(l->endPoint().x, 10, 1e-12);
    EXPECT_NEAR(l->endPoint().y, 3, 1e-12);
}

TEST(BlockReference, ExtentsOfABlockHoldingItselfStayBounded) {
    auto db = Database::createDefault();
    // The block goes into the table empty because its own id is needed for the references that are
    // then put into it.
    const ObjectId blockId = db->blocks().add(std::make_unique<BlockRecord>("Selbst"));
    BlockRecord* block = db->get<BlockRecord>(blockId);
    block->append(std::make_unique<Line>(Point3d(0, 0, 0), Point3d(1, 0, 0)));
    block->append(std::make_unique<BlockReference>(Point3d(1, 0, 0), blockId));
    block->append(std::make_unique<BlockReference>(Point3d(0, 1, 0), blockId));
    const BlockReference ref(Point3d(0, 0, 0), blockId);
    const Extents3d box = ref.geomExtents();  // must return, not recurse for ever
    EXPECT_FALSE(box.isEmpty());
    EXPECT_EQ(box.minPoint().x, 0.0);
    // The references to the block itself add nothing to the box. Had the one at (1,0) been
    // followed even once, its copy of the line would have reached x = 2.
    EXPECT_EQ(box.maxPoint().x, 1.0);
}

// Thirty blocks, each inserting the next twice: a billion paths to the one
// line at the bottom. Extents must come back at once and still be exact for
// references that are only moved; a turned reference may give a looser box.
TEST(BlockReference, ExtentsOfBlocksReachedAlongManyPathsComeBackAtOnce) {
    // Below each inserted first block there are 29 levels of doubling, which makes 2^29 paths;
    // with the two references in model space that is about a billion. Walking each path would
    // never finish in useful time, so the box of a block has to be reused.
    constexpr int kLevels = 30;
    auto db = Database::createDefault();
    std::vector<ObjectId> blocks;
    for (int i = 0; i < kLevels; ++i)
        blocks.push_back(db->blocks().add(std::make_unique<BlockRecord>("Stufe" + std::to_string(i))));
    // Only the last block holds geometry. Each box further up is derived from this one line.
    db->get<BlockRecord>(blocks.back())->append(std::make_unique<Line>(Point3d(0, 0, 0), Point3d(1, 1, 0)));
    for (int i = 0; i + 1 < kLevels; ++i) {
        BlockRecord* block = db->get<BlockRecord>(blocks[i]);
        block->append(std::make_unique<BlockReference>(Point3d(0, 0, 0), blocks[i + 1]));
        // The second reference is shifted by 1 in x, so each level widens the box by 1 in x and
        // leaves its height at 1.
        block->append(std::make_unique<BlockReference>(Point3d(1, 0, 0), blocks[i + 1]));
    }
    db->modelSpace().append(std::make_unique<BlockReference>(Point3d(10, 20, 0), blocks.front()));
    auto turned = std::make_unique<BlockReference>(Point3d(-100, 0, 0), blocks.front());
    turned->setRotation(0.5);
    db->modelSpace().append(std::move(turned));

    const Extents3d box = db->extents();
    ASSERT_FALSE(box.isEmpty());
    EXPECT_DOUBLE_EQ(box.maxPoint().x, 10.0 + kLevels);  // 29 steps of 1 plus the line
    EXPECT_DOUBLE_EQ(box.maxPoint().y, 21.0);
    EXPECT_LT(box.minPoint().x, -100.0);  // the turned line reaches left of its insertion point
    // The moved reference alone, and again: the same exact box both times.
    const Entity* moved = db->modelSpace().entities().front();
    // The second run must not be changed by whatever the first one, or the call for the whole
    // drawing, may have kept. A leftover from the turned reference would also show here as a box
    // that is too wide.
    for (int run = 0; run < 2; ++run) {
        const Extents3d alone = moved->geomExtents();
        EXPECT_DOUBLE_EQ(alone.minPoint().x, 10.0);
        EXPECT_DOUBLE_EQ(alone.minPoint().y, 20.0);
        EXPECT_DOUBLE_EQ(alone.maxPoint().x, 10.0 + kLevels);
        EXPECT_DOUBLE_EQ(alone.maxPoint().y, 21.0);
    }
}

TEST(Entity, ColoursAreSixteenBitIndicesAsOnThePlatform) {
    // Only the low 16 bits count; what is then no colour is refused and the
    // colour stays. An entity's colours are 0 (by block) to 256 (by layer),
    // a layer's 1 to 255.
    const struct {
        int index;
        bool entity;
        bool layer;
        // The colour expected after an accepted call. Where both setters refuse, the 0 is only a
        // filler and is not compared.
        int taken;
    } cases[] = {
        {0, true, false, 0},
        {1, true, true, 1},
        {255, true, true, 255},
        {256, true, false, 256},
        {257, false, false, 0},
        {-7, false, false, 0},
        {65536 + 3, true, true, 3},
        {2147483647, false, false, 0},
        {-2147483647 - 1, true, false, 0},
    };
    // Some rows traced: 65536 + 3 has the low bits 3 and is accepted as 3. -7 becomes 65529 and
    // the largest int becomes 65535, both refused. The smallest int has only zeros in its low 16
    // bits and so counts as 0, which an entity takes and a layer does not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        Line line;
        // The value 2 is not the outcome of any row, so a refused call that still changed the
        // colour would be noticed.
        line.setColorIndex(2);
        EXPECT_EQ(line.setColorIndex(c.index), c.entity);
        EXPECT_EQ(line.colorIndex(), c.entity ? c.taken : 2);
        LayerRecord layer("L");
        layer.setColorIndex(2);
        EXPECT_EQ(layer.setColorIndex(c.index), c.layer);
        EXPECT_EQ(layer.colorIndex(), c.layer ? c.taken : 2);
    }
}

TEST(Entity, ExtentsOfEntitiesAndDrawing) {
    auto db = Database::createDefault();
    // A drawing without entities has an empty box, not one around the origin. Callers must ask
    // isEmpty() before they use the corner points.
    EXPECT_TRUE(db->extents().isEmpty());
    db->modelSpace().append(std::make_unique<Line>(Point3d(-1, 2, 0), Point3d(4, -3, 0)));
    auto pline = std::make_unique<Polyline>();
    // The half circle has its centre at (1,0) and radius 1 and reaches down to y = -1. That lies
    // within the box of the line, so the line alone sets the expected corners.
    pline->addVertex(Point2d(0, 0), 1.0);  // a half circle below the chord
    pline->addVertex(Point2d(2, 0));
    db->modelSpace().append(std::move(pline));
    const Extents3d box = db->extents();
    EXPECT_NEAR(box.minPoint().x, -1, 1e-12);
    EXPECT_NEAR(box.minPoint().y, -3, 1e-12);
    EXPECT_NEAR(box.maxPoint().x, 4, 1e-12);
    EXPECT_NEAR(box.maxPoint().y, 2, 1e-12);
    ASSERT_NE(db->headerVariable("$EXTMAX"), nullptr);
    // Asking for the extents also brings the header variable up to date. Both come from the same
    // calculation and can be compared without a tolerance.
    EXPECT_EQ(db->headerVariable("$EXTMAX")->front().point(), box.maxPoint());
}

TEST(RawEntity, RevisionChangesWithTheGroupsAndOnlyThen) {
    RawEntity point("POINT", {{10, "1"}, {20, "2"}});
    const RawEntity other("POINT", {{10, "1"}, {20, "2"}});
    // A revision stands for a state of one entity, not for its content. Equal revisions promise
    // equal groups, but different revisions say nothing about whether the groups differ.
    EXPECT_NE(point.revision(), other.revision()) << "two entities, even of equal groups";
    const std::uint64_t before = point.revision();
    const auto copy = point.clone();
    EXPECT_EQ(static_cast<const RawEntity&>(*copy).revision(), before) << "a copy shares it while unchanged";
    ASSERT_TRUE(point.transformBy(Matrix3d::translation({1, 0, 0})));
    EXPECT_NE(point.revision(), before);
    // Scaling by zero would collapse the entity into a point. The transform is refused, and the
    // return value is the only sign of it.
    EXPECT_FALSE(point.transformBy(Matrix3d::scaling(0.0)));
    const std::uint64_t moved = point.revision();
    EXPECT_FALSE(RawEntity("MLINE", {}).transformBy(Matrix3d::translation({1, 0, 0})));
    EXPECT_EQ(point.revision(), moved) << "a refused change keeps it";
}

TEST(RawEntity, ExtentsOfTheCommonKindsKeptAsGroups) {
    // One entity as its list of groups, and the box expected for it in x and y; z is not checked.
    struct Case {
        const char* kind;
        std::vector<RawTag> tags;
        double minX, minY, maxX, maxY;
    };
    // Some boxes are wider than the drawn curve. The quarter arc gets -1 to 1, its whole circle.
    // In the hatch of edges the ellipse has a major axis of (3,4), length 5, around (12,12), which
    // gives the lower bounds of 7; the circle gives 20 + 5 = 25 and the spline's control point 30.
    // The MTEXT is 8 deep: a letter height of 3 plus one line step of 5.
    const Case cases[] = {
        {"CIRCLE", {{10, "5"}, {20, "6"}, {30, "0"}, {40, "2"}}, 3, 4, 7, 8},
        {"ARC", {{10, "0"}, {20, "0"}, {40, "1"}, {50, "0"}, {51, "90"}}, -1, -1, 1, 1},
        {"POINT", {{10, "3"}, {20, "-4"}}, 3, -4, 3, -4},
        // The first point of a hatch is its elevation, not a point of its boundary.
        {"HATCH",
         {{10, "0"},
          {20, "0"},
          {30, "0"},
          {91, "1"},
          {92, "2"},
          {93, "2"},
          {10, "10"},
          {20, "20"},
          {10, "12"},
          {20, "25"}},
         10,
         20,
         12,
         25},
        // A hatch of edges: a line, an arc by its whole circle (centre 20, 20,
        // radius 5), an ellipse by its major axis (relative to its centre) and a
        // spline by its control points, not its end tangents.
        {"HATCH",
         {{10, "0"},  {20, "0"},  {30, "0"},  {91, "1"},  {92, "1"},  {93, "4"},   {72, "1"},  {10, "10"},  {20, "10"},
          {11, "20"}, {21, "10"}, {72, "2"},  {10, "20"}, {20, "20"}, {40, "5"},   {50, "0"},  {51, "90"},  {73, "1"},
          {72, "3"},  {10, "12"}, {20, "12"}, {11, "3"},  {21, "4"},  {40, "0.5"}, {50, "0"},  {51, "360"}, {73, "1"},
          {72, "4"},  {94, "2"},  {73, "0"},  {74, "0"},  {95, "6"},  {96, "3"},   {40, "0"},  {40, "0"},   {40, "0"},
          {40, "1"},  {40, "1"},  {40, "1"},  {10, "10"}, {20, "10"}, {10, "14"},  {20, "30"}, {10, "20"},  {20, "10"},
          {97, "0"},  {12, "-1"}, {22, "0"},  {13, "0"},  {23, "-1"}, {97, "0"}},
         7,
         7,
         25,
         30},
        // An ellipse turned a quarter (major axis 4 along y, ratio 0.5): the
        // box of the whole ellipse, also for an arc of it.
        {"ELLIPSE",
         {{10, "1"}, {20, "2"}, {30, "0"}, {11, "0"}, {21, "4"}, {31, "0"}, {40, "0.5"}, {41, "0"}, {42, "1"}},
         -1,
         -2,
         3,
         6},
        // A spline by its control points; its end tangents are no points.
        {"SPLINE",
         {{70, "8"},
          {71, "2"},
          {40, "0"},
          {40, "0"},
          {40, "0"},
          {40, "1"},
          {40, "1"},
          {40, "1"},
          {12, "-100"},
          {22, "0"},
          {13, "0"},
          {23, "100"},
          {10, "0"},
          {20, "0"},
          {10, "5"},
          {20, "8"},
          {10, "10"},
          {20, "0"}},
         0,
         0,
         10,
         8},
        // A multi-line text of two lines, 8 wide, hangs from its insertion point.
        {"MTEXT", {{10, "1"}, {20, "10"}, {40, "3"}, {41, "8"}, {11, "1"}, {21, "0"}, {1, "ab\\Pcd"}}, 1, 2, 9, 10},
    };
    for (const Case& c : cases) {
        const Extents3d box = RawEntity(c.kind, c.tags).geomExtents();
        ASSERT_FALSE(box.isEmpty()) << c.kind;
        EXPECT_NEAR(box.minPoint().x, c.minX, 1e-9) << c.kind;
        EXPECT_NEAR(box.minPoint().y, c.minY, 1e-9) << c.kind;
        EXPECT_NEAR(box.maxPoint().x, c.maxX, 1e-9) << c.kind;
        EXPECT_NEAR(box.maxPoint().y, c.maxY, 1e-9) << c.kind;
    }
    // This kind has groups that look like a point, but the answer is an empty box. Code that adds
    // up extents must expect entities that contribute nothing.
    EXPECT_TRUE(RawEntity("DIMENSION", {{10, "1"}, {20, "1"}}).geomExtents().isEmpty());
}

TEST(Text, ExtentsFollowFontAndAlignment) {
    auto db = Database::createDefault();
    auto style = std::make_unique<TextStyleRecord>("Arial");
    style->setFontFile("arial.ttf");
    const ObjectId styleId = db->textStyles().add(std::move(style));

    // The text is not part of the drawing. Its style id alone leads to the font by which the width
    // is measured.
    Text text;
    text.setTextStyle(styleId);
    text.setHeight(2.5);
    EXPECT_TRUE(text.geomExtents().isEmpty());  // an empty text has no extents

    text.setTextString("VE 243");
    text.setPosition(Point3d(10, 5, 0));
    const Extents3d left = text.geomExtents();
    ASSERT_FALSE(left.isEmpty());
    // The margin is wide because a letter does not begin exactly at the insertion point; the font
    // leaves a little room before it.
    EXPECT_NEAR(left.minPoint().x, 10, 0.3);
    EXPECT_GT(left.width(), 5.0);  // six characters of 2.5 height
    // Capitals and digits reach the full text height above the base line: 5 + 2.5 = 7.5.
    EXPECT_NEAR(left.maxPoint().y, 7.5, 0.1);

    Text longer;
    longer.setTextStyle(styleId);
    longer.setHeight(2.5);
    longer.setTextString("VE 2430");
    EXPECT_GT(longer.geomExtents().width(), left.width());

    // Right aligned on the base line: the text ends at the alignment point.
    text.setHorizontalMode(Text::Right);
    // Once the mode is no longer left, the alignment point decides. The position of (10,5) set
    // earlier is still there but must no longer have any influence on the box.
    text.setAlignmentPoint(Point3d(20, 5, 0));
    const Extents3d right = text.geomExtents();
    EXPECT_NEAR(right.maxPoint().x, 20, 1e-9);
    // Alignment only moves the text. A different width would mean that it was measured anew in
    // another way.
    EXPECT_NEAR(right.width(), left.width(), 1e-9);
    // Middle: centred on the alignment point's height.
    text.setVerticalMode(Text::VMiddle);
    const Extents3d middle = text.geomExtents();
    // The horizontal mode is still right; only the height changes. Half of the 2.5 lies above y =
    // 5, so the top is at 6.25.
    EXPECT_NEAR(middle.maxPoint().y, 5 + 1.25, 0.1);
}

// The points come in the order of the curve on which the method is called, so swapping the two
// curves reverses the list here. The return value only says whether this pair of kinds can be
// handled, not whether anything was found.
TEST(Entity, IntersectionsWithoutExtending) {
    Polyline profile;
    profile.addVertex(Point2d(0, 0));
    profile.addVertex(Point2d(10, 10));
    profile.addVertex(Point2d(20, 0));
    // A horizontal line crossing both segments, given right to left: the
    // points come in order along the line.
    Line guide(Point3d(25, 5, 0), Point3d(-5, 5, 0));
    std::vector<Point3d> points;
    ASSERT_TRUE(guide.intersectWith(profile, points));
    ASSERT_EQ(points.size(), 2u);
    // The profile crosses y = 5 at x = 5 and x = 15. The guide runs from x = 25 down to -5 and so
    // meets 15 first.
    EXPECT_NEAR(points[0].x, 15, 1e-9);
    EXPECT_NEAR(points[1].x, 5, 1e-9);

    // Along the polyline the order is by station.
    points.clear();
    ASSERT_TRUE(profile.intersectWith(guide, points));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(points[0].x, 5, 1e-9);

    // Neither curve is extended.
    Line shortLine(Point3d(0, 5, 0), Point3d(3, 5, 0));
    points.clear();
    ASSERT_TRUE(profile.intersectWith(shortLine, points));
    // At y = 5 the profile stands at x = 5, while the line ends at x = 3. Extended, it would hit;
    // as it is, the call succeeds with no points.
    EXPECT_TRUE(points.empty());

    // Other kinds are refused.
    Text text;
    points.clear();
    EXPECT_FALSE(profile.intersectWith(text, points));
}

TEST(Polyline, SplitAtPointsAndPointAtParameter) {
    auto db = Database::createDefault();
    auto line = std::make_unique<Polyline>();
    line->addVertex(Point2d(0, 0));
    line->addVertex(Point2d(10, 0));
    line->addVertex(Point2d(10, 10));
    line->setColorIndex(4);
    line->setLayer(db->layers().lookup("0"));
    // The whole part of the parameter picks the segment and the rest is the share of the way along
    // it: 0.5 is the middle of the first segment, 1.5 the middle of the second, (10,5).
    EXPECT_NEAR(line->pointAtParameter(0.5)->x, 5, 1e-12);
    EXPECT_NEAR(line->pointAtParameter(1.5)->y, 5, 1e-12);
    // Three vertices make two segments, so the parameter runs from 0 to 2. Beyond that there is no
    // value instead of the end point.
    EXPECT_FALSE(line->pointAtParameter(2.5).has_value());

    // The points are given against the direction of the polyline and must be sorted by station
    // first. The cuts lie at 4 and 10 + 4 = 14, giving (0,0) to (4,0), then (4,0) over (10,0) to
    // (10,4), then (10,4) to (10,10).
    const auto pieces = line->split({Point3d(10, 4, 0), Point3d(4, 0, 0)});
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0]->numVertices(), 2u);
    EXPECT_NEAR(pieces[0]->vertexPoint(1).x, 4, 1e-12);
    EXPECT_NEAR(pieces[1]->vertexPoint(2).y, 4, 1e-12);
    // The pieces are loose entities that take over colour and layer from the original, so they can
    // stand in for it without further work.
    EXPECT_EQ(pieces[2]->colorIndex(), 4);
    EXPECT_EQ(pieces[2]->layerId(), line->layerId());
    // A point off the polyline gives no pieces; no points give one copy.
    EXPECT_TRUE(line->split({Point3d(3, 3, 0)}).empty());
    // An empty list means failure and one piece means there was nothing to cut. A caller that
    // replaces the original by the pieces would lose it if it did not tell the two apart.
    EXPECT_EQ(line->split({}).size(), 1u);
}

TEST(Linetypes, LoadFromTheHostsLibrary) {
    const std::filesystem::path lin = DefaultLinetypeFile();
    ASSERT_TRUE(std::filesystem::exists(lin)) << lin;
    auto db = Database::createDefault();
    // Each base name is tried bare and with both suffixes, 24 linetypes in all. Loading returning
    // true is not enough: the record must be in the table and have a pattern.
    for (const char* base : {"DASHED", "HIDDEN", "CENTER", "DASHDOT", "PHANTOM", "DOT", "BORDER", "DIVIDE"})
        for (const char* suffix : {"", "2", "X2"}) {
            const std::string name = std::string(base) + suffix;
            EXPECT_TRUE(db->loadLinetype(lin, name)) << name;
            const LinetypeRecord* record = db->linetypes().find(name);
            ASSERT_NE(record, nullptr) << name;
            EXPECT_FALSE(record->elements().empty()) << name;
        }
    // The variants are half and double the base pattern.
    const double dashed = db->linetypes().find("DASHED")->patternLength();
    EXPECT_DOUBLE_EQ(db->linetypes().find("DASHED2")->patternLength(), dashed / 2);
    EXPECT_DOUBLE_EQ(db->linetypes().find("DASHEDX2")->patternLength(), dashed * 2);
    // Gaps are negative, dots 0.
    EXPECT_LT(db->linetypes().find("DOT")->elements()[1].length, 0.0);
    // The pattern begins with the dot, a dash of length 0, and the gap after it is negative. A
    // length of 0 must therefore not be taken for a missing element.
    EXPECT_EQ(db->linetypes().find("DOT")->elements()[0].length, 0.0);

    EXPECT_FALSE(db->loadLinetype(lin, "NO_SUCH_LINETYPE"));
    // By its bare name, as the host's own file.
    EXPECT_TRUE(Database::createDefault()->loadLinetype("acadiso.lin", "CENTER2"));
    EXPECT_FALSE(Database::createDefault()->loadLinetype(lin.parent_path() / "missing.lin", "DASHED"));
    // The name is looked up in the table before the file matters, so a linetype that is already
    // there counts as loaded even if the file does not exist.
    EXPECT_TRUE(db->loadLinetype("missing.lin", "Continuous"));  // already there
}

TEST(Linetypes, ReadsTheLinFormat) {
    const std::filesystem::path lin = std::filesystem::path(TIEFMARK_BINARY_DIR) / "db_test_linetypes.lin";
    {
        // The inner braces end the life of the stream and so write out and close the file before
        // loadLinetype() opens it.
        std::ofstream out(lin);
        // The file has a comment line, blanks around the commas, a pattern with an embedded text
        // and one with a length that is no number.
        out << ";; comment\n*RAND,Rand __ . __\r\nA, 5.0 ,-2.5, 0 ,-2.5\n"
               "*TEXTLINE,Mit Text\nA,10,-3,[\"W\",Standard,S=2,R=0,X=-1,Y=-1],-3\n*BAD,Bad\nA,1,x\n";
    }
    auto db = Database::createDefault();
    // The name is asked for in lower case and found in the file regardless, but the record keeps
    // the spelling of the file.
    ASSERT_TRUE(db->loadLinetype(lin, "rand"));
    const LinetypeRecord* rand = db->linetypes().find("RAND");
    ASSERT_NE(rand, nullptr);
    EXPECT_EQ(rand->description(), "Rand __ . __");
    ASSERT_EQ(rand->elements().size(), 4u);
    EXPECT_EQ(rand->elements()[1].length, -2.5);
    // Gaps count with their size and not their sign: 5 + 2.5 + 0 + 2.5 = 10.
    EXPECT_EQ(rand->patternLength(), 10.0);

    ASSERT_TRUE(db->loadLinetype(lin, "TEXTLINE"));
    const LinetypeRecord* withText = db->linetypes().find("TEXTLINE");
    // The part in brackets is no element of its own. It belongs to the gap of -3 before it, which
    // leaves three elements: 10, -3 with the text, and -3.
    ASSERT_EQ(withText->elements().size(), 3u);
    EXPECT_EQ(withText->elements()[1].text, "W");
    EXPECT_EQ(withText->elements()[1].scale, 2.0);
    // The file gives the style by name. The record keeps the id, so the style has to be looked up
    // in this drawing while loading.
    EXPECT_EQ(withText->elements()[1].styleId, db->textStyles().lookup("Standard"));

    EXPECT_FALSE(db->loadLinetype(lin, "BAD"));
    // The bad length must stop the load before anything reaches the table. A half-read record
    // would make the next attempt succeed, since a name that is present counts as loaded.
    EXPECT_FALSE(db->linetypes().has("BAD"));
    std::filesystem::remove(lin);
}

TEST(Database, HeaderVariables) {
    auto db = Database::createDefault();
    EXPECT_EQ(db->ltscale(), 1.0);
    db->setLtscale(0.015);
    EXPECT_EQ(db->ltscale(), 0.015);
    db->setDimzin(0);
    EXPECT_EQ(db->dimzin(), 0);
    db->setDimzin(8);
    EXPECT_EQ(db->dimzin(), 8);
    // The value is a list of typed groups because a variable may need more than one; a single
    // number is read back through front().
    db->setHeaderVariable("$USERR1", {TypedValue(40, 2.5)});
    ASSERT_NE(db->headerVariable("$userr1"), nullptr);
    EXPECT_EQ(db->headerVariable("$USERR1")->front().real(), 2.5);
    // A name that was never set gives null, so the result has to be checked before front() is used
    // on it.
    EXPECT_EQ(db->headerVariable("$NOSUCHVAR"), nullptr);
}

// What the change counter tests work on: a drawing with one of each kind
// that a change can reach.
struct ChangeFixture {
    // This initializer runs before the body of the constructor, which can therefore fill the
    // drawing straight away.
    std::unique_ptr<Database> db = Database::createDefault();
    ObjectId layer, block, line, polyline, text, reference, point, xrecord;

    ChangeFixture() {
        // The order matters further down: the block has to be in the table before the reference is
        // made, since the reference needs its id.
        layer = db->layers().add(std::make_unique<LayerRecord>("Profil"));
        auto definition = std::make_unique<BlockRecord>("MARKE");
        definition->append(std::make_unique<Line>(Point3d{0, 0, 0}, Point3d{1, 0, 0}));
        block = db->blocks().add(std::move(definition));
        BlockRecord& space = db->modelSpace();
        line = space.append(std::make_unique<Line>(Point3d{0, 0, 0}, Point3d{10, 0, 0}));
        auto outline = std::make_unique<Polyline>();
        outline->addVertex({0, 0});
        outline->addVertex({5, 5});
        polyline = space.append(std::move(outline));
        auto label = std::make_unique<Text>();
        label->setTextString("Sohle");
        text = space.append(std::move(label));
        reference = space.append(std::make_unique<BlockReference>(Point3d{2, 2, 0}, block));
        point = space.append(
            std::make_unique<RawEntity>("POINT", std::vector<RawTag>{{100, "AcDbPoint"}, {10, "1"}, {20, "2"}}));
        // The last member is no entity but an object in the named dictionary, so that changes
        // outside the block table can be tried as well.
        xrecord = db->namedObjectsDictionary().setAt("CHVT_DATEN", std::make_unique<Xrecord>());
    }
    // Fetches an object for changing. The reference is not const, so calls on it may alter the
    // drawing; tests that only read should use a const pointer instead.
    template <class T>
    T& at(ObjectId id) {
        T* object = db->get<T>(id);
        EXPECT_NE(object, nullptr);
        return *object;
    }
};

TEST(ChangeCount, EveryChangeOfTheDrawingCounts) {
    EXPECT_EQ(Database::createDefault()->changeCount(), 0u) << "what every drawing has is no change";
    struct Case {
        const char* what;
        // The change gets the whole fixture, because some cases act on the drawing, its tables or
        // its dictionary and not on a single object.
        std::function<void(ChangeFixture&)> change;
    };
    const Case cases[] = {
        {"append to model space", [](ChangeFixture& f) { f.db->modelSpace().append(std::make_unique<Line>()); }},
        {"append to a block", [](ChangeFixture& f) { f.at<BlockRecord>(f.block).append(std::make_unique<Line>()); }},
        {"erase an entity", [](ChangeFixture& f) { f.at<Line>(f.line).erase(); }},
        {"erase the entities of a block", [](ChangeFixture& f) { f.at<BlockRecord>(f.block).eraseEntities(); }},
        {"add a layer", [](ChangeFixture& f) { f.db->layers().add(std::make_unique<LayerRecord>("Neu")); }},
        {"erase a layer", [](ChangeFixture& f) { f.at<LayerRecord>(f.layer).erase(); }},
        {"rename a layer", [](ChangeFixture& f) { f.at<LayerRecord>(f.layer).setName("Gelände"); }},
        {"layer colour", [](ChangeFixture& f) { f.at<LayerRecord>(f.layer).setColorIndex(3); }},
        {"layer off", [](ChangeFixture& f) { f.at<LayerRecord>(f.layer).setOff(true); }},
        {"layer lineweight", [](ChangeFixture& f) { f.at<LayerRecord>(f.layer).setLineweight(35); }},
        {"linetype pattern",
         [](ChangeFixture& f) {
             // The pattern is replaced on a record that is itself protected from erasing. Being
             // protected does not keep a record from being changed or its change from being
             // counted.
             LinetypeRecord::Element dash;
             dash.length = 1.0;
             f.db->linetypes().find("Continuous")->setElements({dash});
         }},
        {"load a linetype", [](ChangeFixture& f) { f.db->loadLinetype(DefaultLinetypeFile(), "DASHED"); }},
        {"text style font", [](ChangeFixture& f) { f.db->textStyles().find("Standard")->setFontFile("arial.ttf"); }},
        {"block base point",
         [](ChangeFixture& f) {
             f.at<BlockRecord>(f.block).setOrigin({1, 1, 0});
         }},
        {"dictionary entry set",
         [](ChangeFixture& f) { f.db->namedObjectsDictionary().setAt("MEHR", std::make_unique<Dictionary>()); }},
        {"dictionary entry removed", [](ChangeFixture& f) { f.db->namedObjectsDictionary().remove("CHVT_DATEN"); }},
        {"xrecord items", [](ChangeFixture& f) { f.at<Xrecord>(f.xrecord).setItems({TypedValue(1, "x")}); }},
        {"object added",
         [](ChangeFixture& f) { f.db->addObject(std::make_unique<Xrecord>(), f.db->namedObjectsDictionaryId()); }},
        {"extended data",
         [](ChangeFixture& f) {
             f.at<Line>(f.line).setExtendedData({{1001, "CHVT"}, {1000, "Sohle"}});
         }},
        {"entity layer", [](ChangeFixture& f) { f.at<Line>(f.line).setLayer(f.layer); }},
        {"entity colour", [](ChangeFixture& f) { f.at<Line>(f.line).setColorIndex(1); }},
        {"entity linetype scale", [](ChangeFixture& f) { f.at<Line>(f.line).setLinetypeScale(2.0); }},
        {"line end point",
         [](ChangeFixture& f) {
             f.at<Line>(f.line).setEndPoint({20, 0, 0});
         }},
        {"polyline vertex added",
         [](ChangeFixture& f) {
             f.at<Polyline>(f.polyline).addVertex({9, 9});
         }},
        {"polyline vertex inserted", [](ChangeFixture& f) { f.at<Polyline>(f.polyline).addVertexAt(0, {}); }},
        {"polyline geometry in place",
         [](ChangeFixture& f) { f.at<Polyline>(f.polyline).data().vertices.front().bulge = 1.0; }},
        {"polyline closed", [](ChangeFixture& f) { f.at<Polyline>(f.polyline).setClosed(true); }},
        {"text string", [](ChangeFixture& f) { f.at<Text>(f.text).setTextString("Wasser"); }},
        {"text height", [](ChangeFixture& f) { f.at<Text>(f.text).setHeight(5.0); }},
        {"block reference position", [](ChangeFixture& f) { f.at<BlockReference>(f.reference).setPosition({}); }},
        {"block reference moved",
         [](ChangeFixture& f) {
             f.at<BlockReference>(f.reference).transformBy(Matrix3d::translation({1, 0, 0}));
         }},
        {"line moved",
         [](ChangeFixture& f) {
             f.at<Line>(f.line).transformBy(Matrix3d::translation({1, 0, 0}));
         }},
        {"kept entity moved",
         [](ChangeFixture& f) {
             f.at<RawEntity>(f.point).transformBy(Matrix3d::translation({1, 0, 0}));
         }},
        {"LTSCALE", [](ChangeFixture& f) { f.db->setLtscale(0.5); }},
        {"DIMZIN", [](ChangeFixture& f) { f.db->setDimzin(0); }},
        {"any header variable",
         [](ChangeFixture& f) { f.db->setHeaderVariable("$CLAYER", {TypedValue(8, "Profil")}); }},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh drawing. Otherwise the cases that erase the line or the
        // layer would leave nothing for the later ones to work on.
        ChangeFixture fixture;
        const std::uint64_t before = fixture.db->changeCount();
        c.change(fixture);
        // Only a rise is asked for, not a rise by one: a single call may touch several objects.
        // Code that uses the counter should compare for a difference and not count steps.
        EXPECT_GT(fixture.db->changeCount(), before) << c.what;
    }
}

TEST(ChangeCount, WhatChangesNothingIsNotCounted) {
    ChangeFixture f;
    const std::uint64_t before = f.db->changeCount();
    // Reading, looking up, extents, writing.
    const Polyline* outline = f.db->get<Polyline>(f.polyline);
    // The const pointer picks the read-only data(). The writable one, used in the case "polyline
    // geometry in place" above, lets a caller alter geometry without passing through any setter.
    EXPECT_EQ(outline->data().vertices.size(), 2u);
    // The line, the polyline, the text, the reference and the point. The line inside the block
    // MARKE does not belong to the model space.
    EXPECT_EQ(f.db->modelSpace().entities().size(), 5u);
    EXPECT_FALSE(f.db->layers().lookup("profil").isNull());
    EXPECT_FALSE(f.db->extents().isEmpty()) << "the extents follow from the entities and are no change";
    EXPECT_FALSE(f.db->writeDxfText().empty());
    // Refused or impossible changes.
    EXPECT_FALSE(f.db->layers().find("0")->erase());
    EXPECT_TRUE(f.db->layers().add(std::make_unique<LayerRecord>("PROFIL")).isNull());
    // A refused transform must leave the counter alone, so the refusal has to be decided before
    // the change is noted.
    EXPECT_FALSE(f.at<Line>(f.line).transformBy(Matrix3d::scaling(0.0, Point3d{})));
    EXPECT_FALSE(f.db->namedObjectsDictionary().remove("FEHLT"));
    EXPECT_EQ(f.db->namedObjectsDictionary().setAt("", std::make_unique<Xrecord>()), ObjectId());
    // A header variable set to the value it has.
    f.db->setDimzin(f.db->dimzin());
    f.db->setLtscale(f.db->ltscale());
    // The variable is found in spite of its lower case, and its value is already layer "0". The
    // comparison must therefore look at the content and not at whether something was assigned.
    f.db->setHeaderVariable("$clayer", {TypedValue(8, "0")});
    // Objects not (yet) in a drawing.
    auto loose = std::make_unique<Line>();
    loose->setColorIndex(1);
    loose->setEndPoint({1, 1, 0});
    auto definition = std::make_unique<BlockRecord>("SPAETER");
    definition->append(std::move(loose));
    // The line now belongs to the block and the variable loose is empty, so the line has to be
    // reached through the block. Its layer is one of this drawing, but that alone does not tie it
    // to the drawing's counter.
    definition->entities().front()->setLayer(f.layer);
    definition->setOrigin({3, 3, 0});
    auto otherDrawing = Database::createDefault();
    otherDrawing->modelSpace().append(std::make_unique<Line>());
    otherDrawing->setLtscale(4.0);
    // One comparison covers all the steps since the start of the test. If it fails, the step
    // responsible has to be found by moving this line upward.
    EXPECT_EQ(f.db->changeCount(), before);

    // An object erased once counts once; freeing erased entities changes nothing more.
    Line& line = f.at<Line>(f.line);
    EXPECT_TRUE(line.erase());
    const std::uint64_t erased = f.db->changeCount();
    EXPECT_GT(erased, before);
    // Erasing again also returns true, so the return value says that the object is erased and not
    // that this call did it. Only the counter shows the difference.
    EXPECT_TRUE(line.erase());
    // The line is freed here, and the reference to it must not be used from this point on.
    f.db->modelSpace().removeErased();
    EXPECT_EQ(f.db->changeCount(), erased);
    // A loaded linetype loaded again is no change.
    ASSERT_TRUE(f.db->loadLinetype(DefaultLinetypeFile(), "DASHED"));
    const std::uint64_t loaded = f.db->changeCount();
    ASSERT_TRUE(f.db->loadLinetype(DefaultLinetypeFile(), "dashed"));
    // The second call differs only in case and has to find the record that is there. Loading it
    // anew would count as a change.
    EXPECT_EQ(f.db->changeCount(), loaded);
    // The block made outside counts when it is added.
    f.db->blocks().add(std::move(definition));
    // What was done to the block while it was loose went unnoticed, so its arrival is the one
    // moment at which the drawing can note all of it.
    EXPECT_GT(f.db->changeCount(), loaded);
}

TEST(ChangeCount, ReadingAndSavingLeaveItAsItIs) {
    ChangeFixture f;
    // Extended data goes along so that the reader also has to attach it to an entity, which counts
    // as a change when a caller does it.
    f.at<Line>(f.line).setExtendedData({{1001, "CHVT"}, {1000, "Sohle"}});
    // A drawing read is unchanged, though reading makes its objects, and
    // handles and standard records where an old file has none.
    const std::string r12 =
        "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nProfil\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n";
    // The first text is a complete drawing. The second has nothing but an ENTITIES section with
    // one line on a layer that no table defines, so the reader has to supply the rest itself.
    for (const std::string& text : {f.db->writeDxfText(), r12}) {
        auto read = Database::readDxfText(text, "plan.dxf");
        ASSERT_TRUE(read.ok()) << read.error().describe();
        // Without this check a reader that skipped everything would also pass, since a drawing
        // with nothing read into it has a count of 0 as well.
        EXPECT_FALSE(read.value()->modelSpace().entities().empty());
        EXPECT_EQ(read.value()->changeCount(), 0u);
    }
    // Saving changes nothing of the drawing.
    const testing_support::TempFolder folder;
    const std::filesystem::path path = folder.path() / "change_count.dxf";
    const std::uint64_t before = f.db->changeCount();
    ASSERT_TRUE(f.db->saveDxf(path).ok());
    // The counter is compared with its value before saving, not with 0: saving does not reset it.
    // Code that wants to know whether there are unsaved changes has to remember the value at the
    // time of saving.
    EXPECT_EQ(f.db->changeCount(), before);
    auto reread = Database::readDxf(path);
    ASSERT_TRUE(reread.ok()) << reread.error().describe();
    // The same promise as for reading from text, this time through a file on disk.
    EXPECT_EQ(reread.value()->changeCount(), 0u);
}

}  // namespace
}  // namespace cad
