// Attributes and their definitions, kept as their groups: read from a file
// (with subclass markers, and from R12 without them), made for a reference,
// written and read back.

#include "cadhost/db/attributes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "cadhost/db/database.h"
#include "cadhost/db/layouts.h"

namespace cad {
namespace {

// The file gives angles in degrees, while AttributeData and the references hold radians.
constexpr double kDegree = std::numbers::pi / 180.0;

std::unique_ptr<Database> Read(const std::string& text) {
    auto read = Database::readDxfText(text, "attribute.dxf");
    EXPECT_TRUE(read) << (read ? "" : read.error().describe());
    // After a failed read a default drawing is returned, so that callers can use the pointer
    // without a check; the failure is already recorded above.
    return read ? std::move(read).value() : Database::createDefault();
}

// A block "SCHILD" with two definitions and a reference carrying their
// attributes; `markers` writes the subclass markers of a modern file.
std::string Drawing(bool markers) {
    // Without markers the kinds have the same groups in the same order, so one set of expected
    // values serves both forms.
    const auto marker = [&](const char* name) { return markers ? std::string("100\n") + name + "\n" : std::string(); };
    // Group 70 holds flags, where 1 hides the attribute and 2 makes it constant. The alignment is
    // right (72 is 2) and bottom (74 is 1), so the point (6, 2) of groups 11 and 21 counts beside
    // the position (5, 2).
    std::string attdef = "0\nATTDEF\n" + marker("AcDbEntity") + "8\nFelder\n62\n3\n" + marker("AcDbText") +
                         "10\n5\n20\n2\n30\n0\n40\n2.5\n1\nvorgabe\n50\n90\n7\nStandard\n72\n2\n11\n6\n21\n2\n31\n0\n" +
                         marker("AcDbAttributeDefinition") + "3\nProjekt?\n2\nPROJEKT\n70\n0\n74\n1\n";
    std::string constant = "0\nATTDEF\n" + marker("AcDbEntity") + "8\n0\n" + marker("AcDbText") +
                           "10\n0\n20\n0\n30\n0\n40\n3\n1\nFest\n" + marker("AcDbAttributeDefinition") +
                           "3\n\n2\nFIRMA\n70\n2\n";
    std::string attrib = "0\nATTRIB\n" + marker("AcDbEntity") + "8\nFelder\n" + marker("AcDbText") +
                         "10\n105\n20\n52\n30\n0\n40\n2.5\n1\nDamm^ Deich ^J\n50\n90\n" + marker("AcDbAttribute") +
                         "2\nPROJEKT\n70\n1\n";
    return "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n" + marker("AcDbEntity") + "8\n0\n" + marker("AcDbBlockBegin") +
           "2\nSCHILD\n70\n2\n10\n0\n20\n0\n30\n0\n3\nSCHILD\n" + attdef + constant + "0\nENDBLK\n" +
           marker("AcDbEntity") + "8\n0\n" + marker("AcDbBlockEnd") +
           "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n" + marker("AcDbEntity") + "8\n0\n" +
           marker("AcDbBlockReference") + "66\n1\n2\nSCHILD\n10\n100\n20\n50\n30\n0\n" + attrib + "0\nSEQEND\n" +
           marker("AcDbEntity") + "8\n0\n0\nENDSEC\n0\nEOF\n";
}

TEST(Attributes, DefinitionsAndAttributesReadAsTheFileHasThem) {
    for (bool markers : {true, false}) {
        SCOPED_TRACE(markers ? "with subclass markers" : "R12, without them");
        auto db = Read(Drawing(markers));
        const auto* block = db->get<BlockRecord>(db->blocks().lookup("SCHILD"));
        ASSERT_TRUE(block);
        const std::vector<AttributeData> definitions = AttributeDefinitions(*block);
        ASSERT_EQ(definitions.size(), 2u);
        const AttributeData& project = definitions[0];
        EXPECT_EQ(project.tag, "PROJEKT");
        EXPECT_EQ(project.prompt, "Projekt?");
        EXPECT_EQ(project.value, "vorgabe");
        EXPECT_EQ(project.layer, "Felder");
        EXPECT_EQ(project.colorIndex, 3);
        EXPECT_DOUBLE_EQ(project.rotation, 90 * kDegree);
        EXPECT_EQ(project.horizontalMode, Text::Right);
        EXPECT_EQ(project.verticalMode, Text::Bottom);
        EXPECT_TRUE(project.alignment.isEqualTo({6, 2, 0}));
        EXPECT_FALSE(project.isConstant());
        EXPECT_TRUE(definitions[1].isConstant());
        EXPECT_TRUE(definitions[1].alignment.isEqualTo(definitions[1].position)) << "no alignment point: the position";

        // The ATTRIB and SEQEND after the INSERT are parts of it, not entities beside it in model
        // space.
        const auto* reference = dynamic_cast<const BlockReference*>(db->modelSpace().entities().front());
        ASSERT_TRUE(reference);
        const std::vector<AttributeData> attributes = Attributes(*reference);
        ASSERT_EQ(attributes.size(), 1u);
        // In "Damm^ Deich ^J" the caret and blank stand for one caret and ^J for a line feed, so
        // the blank before Deich is gone and the one after it stays.
        EXPECT_EQ(attributes[0].value, "Damm^Deich \n") << "read as the file's caret notation says";
        EXPECT_TRUE(attributes[0].isInvisible());
        EXPECT_TRUE(attributes[0].position.isEqualTo({105, 52, 0}));
    }
}

TEST(Attributes, GroupsThatMakeNoSenseReadAsNone) {
    const struct {
        const char* groups;
    } cases[] = {
        {"100\nAcDbText\n10\n0\n20\n0\n40\nhoch\n1\nx\n100\nAcDbAttribute\n2\nT\n"},  // no number
        {"100\nAcDbText\n10\n0\n20\n0\n40\n0\n1\nx\n100\nAcDbAttribute\n2\nT\n"},     // no height
        {"100\nAcDbText\n10\n0\n20\n0\n40\n2\n1\nx\n100\nAcDbAttribute\n2\n\n"},      // no tag
        {"100\nAcDbText\n10\n0\n20\n0\n40\n2\n72\n9\n100\nAcDbAttribute\n2\nT\n"},    // no alignment
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.groups);
        std::vector<RawTag> tags;
        std::string_view rest = c.groups;
        // Cuts off one group per round, a code line and a value line. The last value has to end in
        // a line feed too: otherwise b is npos, b + 1 wraps to 0, nothing is cut off and the loop
        // never ends.
        while (!rest.empty()) {
            const std::size_t a = rest.find('\n'), b = rest.find('\n', a + 1);
            tags.push_back({std::stoi(std::string(rest.substr(0, a))), std::string(rest.substr(a + 1, b - a - 1))});
            rest.remove_prefix(b + 1);
        }
        EXPECT_FALSE(ReadAttribute(RawEntity("ATTRIB", tags)));
    }
    // An entity of another kind, not kept as groups, is no attribute either.
    EXPECT_FALSE(ReadAttribute(Line({0, 0, 0}, {1, 0, 0})));
}

// A reference made with its attributes: one for each definition that is not
// constant, placed, turned and scaled with it, its value given or the
// default; written, it reads back (here and in the active layout).
TEST(Attributes, AReferenceIsMadeWithItsAttributesPlacedAndFilled) {
    auto db = Read(Drawing(true));
    const ObjectId block = db->blocks().lookup("SCHILD");
    // The references below go into this sheet's block rather than into model space, so that the
    // way through a layout is covered as well.
    auto sheet = AddLayout(*db, "Blatt 1", 420, 297);
    ASSERT_TRUE(sheet);
    for (const bool given : {true, false}) {
        SCOPED_TRACE(given ? "value given" : "default kept");
        auto reference = std::make_unique<BlockReference>(Point3d{100, 50, 0}, block);
        reference->setRotation(90 * kDegree);
        reference->setScale({2, 2, 2});
        // The reference has its place, turn and scale before the call, because the attributes are
        // placed from them. The callback is asked for the value of a definition, and nullopt keeps
        // its default.
        const ObjectId made = InsertWithAttributes(
            *db->get<BlockRecord>(sheet.value().blockId), std::move(reference),
            [&](const AttributeData& definition) -> std::optional<std::string> {
                if (!given) return std::nullopt;
                return definition.tag == "PROJEKT" ? std::optional<std::string>("Damm ^ Deich") : std::nullopt;
            });
        ASSERT_FALSE(made.isNull());
        // Looked at after writing and reading, so that both the placing and the saving are
        // covered.
        auto again = Read(db->writeDxfText());
        const auto* paper = again->get<BlockRecord>(again->paperSpaceId());
        ASSERT_TRUE(paper);
        const auto* read = dynamic_cast<const BlockReference*>(paper->entities().back());
        ASSERT_TRUE(read);
        const std::vector<AttributeData> attributes = Attributes(*read);
        ASSERT_EQ(attributes.size(), 1u) << "the constant definition is shown by the block";
        const AttributeData& a = attributes[0];
        EXPECT_EQ(a.tag, "PROJEKT");
        EXPECT_EQ(a.value, given ? "Damm ^ Deich" : "vorgabe");
        // (5, 2) of the block turned by 90 degrees, doubled, at (100, 50).
        EXPECT_NEAR(a.position.x, 100 - 4, 1e-9);
        EXPECT_NEAR(a.position.y, 50 + 10, 1e-9);
        // The alignment point (6, 2) doubled is (12, 4), turned by 90 degrees (-4, 12), and moved
        // by the insertion point (96, 62).
        EXPECT_NEAR(a.alignment.x, 100 - 4, 1e-9);
        EXPECT_NEAR(a.alignment.y, 50 + 12, 1e-9);
        EXPECT_DOUBLE_EQ(a.height, 5.0);
        // The definition's own 90 degrees add to the 90 of the reference.
        EXPECT_NEAR(a.rotation, 180 * kDegree, 1e-12);
        EXPECT_EQ(a.layer, "Felder");
        EXPECT_EQ(a.horizontalMode, Text::Right);
        EXPECT_EQ(a.verticalMode, Text::Bottom);
        // The attributes are closed by a SEQEND, which is a part of the reference as they are.
        EXPECT_EQ(read->subEntities().back()->dxfName(), "SEQEND");
        // Erased, so that the second round finds the sheet as the first one did.
        db->get<BlockRecord>(sheet.value().blockId)->entities().back()->erase();
    }
    // A reference to a block the drawing lacks is not made.
    EXPECT_TRUE(
        InsertWithAttributes(db->modelSpace(), std::make_unique<BlockReference>(Point3d{}, ObjectId()), {}).isNull());
}

}  // namespace
}  // namespace cad
