// Reading and writing DXF text: round trips, files of older versions, raw
// kinds kept group for group, and clear errors for malformed files.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "cadhost/base/save_file.h"
#include "cadhost/db/database.h"
#include "support/temp_folder.h"

namespace cad {
namespace {

// Reads a text that has to be well formed. A failed read is recorded with its description but
// gives nullptr, since EXPECT does not stop the test; a caller asserts the pointer before using
// it.
std::unique_ptr<Database> Read(const std::string& text) {
    auto result = Database::readDxfText(text, "test.dxf");
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().describe());
    return result.ok() ? std::move(result).value() : nullptr;
}

// Every object's own handle (group 5, or 105 of a DIMSTYLE, right after its
// group 0) of a written file, each once; and the seed above them all.
void ExpectHandlesUnique(const std::string& text) {
    // Walks the text two lines at a time, a code line and a value line, which is the form of a DXF
    // file. A handle counts when its group comes straight after a group 0; a 5 further on, as the
    // SORTENTSTABLE below has one, refers to another object and may repeat.
    std::istringstream in(text);
    std::string code, value;
    std::set<std::uint64_t> seen;
    std::uint64_t seed = 0;
    bool nextIsSeed = false;
    int previous = -1;
    while (std::getline(in, code) && std::getline(in, value)) {
        const int c = std::stoi(code);
        // Worked out before previous takes the new code, as it asks about the group before this
        // one.
        const bool own = previous == 0;
        previous = c;
        if (c == 9)
            nextIsSeed = value == "$HANDSEED";
        else if (c == 5 && nextIsSeed) {
            // Handles are hexadecimal. The seed is in the header, before the objects, so a handle
            // after it can be compared with it at once; while seed is 0, handles are passed over.
            seed = std::stoull(value, nullptr, 16);
            nextIsSeed = false;
        } else if ((c == 5 || c == 105) && own && seed != 0) {
            const std::uint64_t h = std::stoull(value, nullptr, 16);
            EXPECT_TRUE(seen.insert(h).second) << "handle " << value << " twice";
            EXPECT_LT(h, seed) << "handle " << value << " not below $HANDSEED";
        }
    }
    // Without a seed no handle would have been looked at, and the check would pass for nothing.
    EXPECT_NE(seed, 0u);
}

std::string HandleToText(std::uint64_t handle) {
    // Room for 16 hexadecimal digits and the closing zero. Capitals without leading zeros are the
    // form in which the repair reports print handles.
    char text[24];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(handle));
    return text;
}

// Writes, checks the handles of the text and reads it back. The result may be nullptr, as with
// Read().
std::unique_ptr<Database> RoundTrip(const Database& db) {
    const std::string text = db.writeDxfText();
    ExpectHandlesUnique(text);
    return Read(text);
}

// Saved and read again, the drawing needs no repair and writes the very same
// text: saving is a fixed point.
void ExpectSavingIsAFixedPoint(const Database& db) {
    // db is written twice, here and inside RoundTrip(), so the comparison also relies on writing
    // leaving the drawing as it was.
    const std::string written = db.writeDxfText();
    auto back = RoundTrip(db);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->repairs().empty()) << back->repairs().front().describe();
    EXPECT_EQ(back->writeDxfText(), written);
}

// Groups of a small file, one "code\nvalue" pair per element.
std::string Dxf(std::initializer_list<std::pair<int, std::string>> groups) {
    std::string text;
    // The codes are written without padding, unlike the writer's own, which are at least three
    // places wide; the reader has to take both.
    for (const auto& [code, value] : groups) text += std::to_string(code) + "\n" + value + "\n";
    return text;
}

// Groups written one a line as "code value" (the value may be empty), blanks
// at the start of a line ignored: fixtures that read like the file.
std::string DxfLines(std::string_view lines) {
    // The first blank of a line parts code and value, so "1 Nr. 2" is group 1 with the value "Nr.
    // 2". A line with a code alone, such as "4", gives an empty value line; leaving that out would
    // swap codes and values for the rest of the file.
    std::string text;
    std::size_t at = 0;
    while (at < lines.size()) {
        std::size_t end = lines.find('\n', at);
        // The last line may lack its line feed; at then goes one past the size, which ends the
        // loop.
        if (end == std::string_view::npos) end = lines.size();
        std::string_view line = lines.substr(at, end - at);
        at = end + 1;
        while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        // Empty lines come from the line breaks around a raw string and are no groups.
        if (line.empty()) continue;
        const std::size_t blank = line.find(' ');
        text += std::string(line.substr(0, blank)) + "\n";
        text += (blank == std::string_view::npos ? std::string() : std::string(line.substr(blank + 1))) + "\n";
    }
    return text;
}

TEST(DxfRoundTrip, ModelledEntitiesComeBackAsWritten) {
    auto db = Database::createDefault();
    auto layer = std::make_unique<LayerRecord>("Gelände");
    layer->setColorIndex(3);
    layer->setLineweight(35);
    layer->setPlottable(false);
    // The linetype is loaded before it is looked up: the layer keeps an id, which needs a record
    // of this drawing.
    ASSERT_TRUE(db->loadLinetype(DefaultLinetypeFile(), "DASHED"));
    layer->setLinetype(db->linetypes().lookup("DASHED"));
    const ObjectId layerId = db->layers().add(std::move(layer));
    auto style = std::make_unique<TextStyleRecord>("CHVT_Text");
    style->setFontFile("arial.ttf");
    style->setTextSize(0.0);
    style->setWidthFactor(0.8);
    style->setObliquingAngle(1.0);
    const ObjectId styleId = db->textStyles().add(std::move(style));

    BlockRecord& ms = db->modelSpace();
    // A third of a million has no short decimal form, so it comes back equal when the writer gives
    // as many digits as the double needs.
    auto line = std::make_unique<Line>(Point3d(1.5, -2.25, 0), Point3d(1e6 / 3, 0.1, 7));
    line->setLayer(layerId);
    line->setColorIndex(1);
    line->setLineweight(50);
    ms.append(std::move(line));
    auto pline = std::make_unique<Polyline>();
    // The first vertex gets three further values and the second takes the defaults, so both forms
    // pass through the text.
    pline->addVertex(Point2d(0, 0), 0.5, 1.0, 2.0);
    pline->addVertex(Point2d(3, 4));
    pline->setClosed(true);
    pline->setColorIndex(kColorByBlock);
    ms.append(std::move(pline));
    // Given three corners; the fourth is then the third again, as the check of corner(3) further
    // down expects.
    ms.append(std::make_unique<Solid>(Point3d(0, 0, 0), Point3d(1, 0, 0), Point3d(0, 1, 0)));
    auto text = std::make_unique<Text>();
    text->setTextString("VE 243 äöü");
    text->setTextStyle(styleId);
    text->setHeight(0.25);
    text->setRotation(0.5);
    text->setHorizontalMode(Text::Right);
    text->setVerticalMode(Text::VMiddle);
    text->setPosition(Point3d(4, 5, 0));
    text->setAlignmentPoint(Point3d(4, 5, 0));
    ms.append(std::move(text));
    auto block = std::make_unique<BlockRecord>("Marke");
    block->setOrigin(Point3d(1, 1, 0));
    block->append(std::make_unique<Line>(Point3d(0, 0, 0), Point3d(1, 1, 0)));
    const ObjectId blockId = db->blocks().add(std::move(block));
    // The block is added to the drawing first, as the reference holds the id that add() gives out.
    auto ref = std::make_unique<BlockReference>(Point3d(5, 6, 0), blockId);
    ref->setScale(Vector3d(2, 3, 1));
    ref->setRotation(0.25);
    ms.append(std::move(ref));
    db->setLtscale(0.015);
    db->setDimzin(8);

    auto back = RoundTrip(*db);
    ASSERT_TRUE(back);
    const std::vector<Entity*> entities = back->modelSpace().entities();
    ASSERT_EQ(entities.size(), 5u);
    // Handles survive the round trip; dictionaries and references name other objects by them.
    for (std::size_t i = 0; i < entities.size(); ++i)
        EXPECT_EQ(entities[i]->handle(), db->modelSpace().entities()[i]->handle());

    const auto* l = dynamic_cast<const Line*>(entities[0]);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->startPoint(), Point3d(1.5, -2.25, 0));
    EXPECT_EQ(l->endPoint(), Point3d(1e6 / 3, 0.1, 7));  // exact, not rounded
    EXPECT_EQ(l->colorIndex(), 1);
    EXPECT_EQ(l->lineweight(), 50);
    const auto* layerBack = back->get<LayerRecord>(l->layerId());
    ASSERT_NE(layerBack, nullptr);
    EXPECT_EQ(layerBack->name(), "Gelände");
    EXPECT_EQ(layerBack->colorIndex(), 3);
    EXPECT_EQ(layerBack->lineweight(), 35);
    EXPECT_FALSE(layerBack->isPlottable());
    EXPECT_EQ(back->get<LinetypeRecord>(layerBack->linetypeId())->name(), "DASHED");

    const auto* p = dynamic_cast<const Polyline*>(entities[1]);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->data(), db->get<Polyline>(db->modelSpace().entityIds()[1])->data());
    EXPECT_EQ(p->colorIndex(), kColorByBlock);

    const auto* s = dynamic_cast<const Solid*>(entities[2]);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->corner(3), Point3d(0, 1, 0));

    const auto* t = dynamic_cast<const Text*>(entities[3]);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->textString(), "VE 243 äöü");
    EXPECT_EQ(t->height(), 0.25);
    // Angles are radians in the model and degrees in the file, so they may differ in the last
    // digits after the way there and back; lengths and points are compared exactly.
    EXPECT_DOUBLE_EQ(t->rotation(), 0.5);
    EXPECT_EQ(t->horizontalMode(), Text::Right);
    EXPECT_EQ(t->verticalMode(), Text::VMiddle);
    EXPECT_EQ(t->alignmentPoint(), Point3d(4, 5, 0));
    const auto* styleBack = back->get<TextStyleRecord>(t->textStyleId());
    ASSERT_NE(styleBack, nullptr);
    EXPECT_EQ(styleBack->fontFile(), "arial.ttf");
    EXPECT_DOUBLE_EQ(styleBack->obliquingAngle(), 1.0);
    EXPECT_EQ(styleBack->widthFactor(), 0.8);

    const auto* r = dynamic_cast<const BlockReference*>(entities[4]);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->scale(), Vector3d(2, 3, 1));
    EXPECT_DOUBLE_EQ(r->rotation(), 0.25);
    const auto* blockBack = back->get<BlockRecord>(r->blockId());
    ASSERT_NE(blockBack, nullptr);
    EXPECT_EQ(blockBack->name(), "Marke");
    EXPECT_EQ(blockBack->origin(), Point3d(1, 1, 0));
    EXPECT_EQ(blockBack->entities().size(), 1u);

    EXPECT_EQ(back->ltscale(), 0.015);
    EXPECT_EQ(back->dimzin(), 8);
    // An equal seed shows that reading found nothing to add: a new object would have raised it.
    EXPECT_EQ(back->handseed(), db->handseed());
}

TEST(DxfRoundTrip, XrecordItemsAndReferencesExact) {
    auto db = Database::createDefault();
    const ObjectId layer = db->layers().add(std::make_unique<LayerRecord>("CHVT_Band"));
    // Limits of the types stand beside everyday values. The smallest int is written as a
    // difference because 2147483648 is no int, and the text with blanks at both ends shows that
    // values are not trimmed.
    const TypedValues items = {{1, "Version_1.0"},
                               {90, 2147483647},
                               {90, -2147483647 - 1},
                               {40, 0.1},
                               {40, -1e-300},
                               {40, 123456.78901234567},
                               {330, layer},
                               {1, ""},
                               {1, "  Leer  zeichen "},
                               {10, Point3d(1.5, -2, 3)},
                               {70, 3},
                               {1071, 70000}};
    Dictionary& root = db->namedObjectsDictionary();
    root.setAt("CHVT_Applications", std::make_unique<Dictionary>());
    // The dictionary has been moved into its parent, so it is fetched back from there before
    // entries are added.
    auto* apps = root.getAt<Dictionary>("CHVT_Applications");
    apps->setAt("CHVT_Profiles_General", std::make_unique<Xrecord>(items));
    apps->setAt("Nested", std::make_unique<Dictionary>());
    apps->getAt<Dictionary>("Nested")->setAt("Inner", std::make_unique<Xrecord>(TypedValues{{1, "tief"}}));
    // Of no items, its marker and flag end it: they were read as its items.
    apps->setAt("Leer", std::make_unique<Xrecord>(TypedValues{}));

    auto back = RoundTrip(*db);
    ASSERT_TRUE(back);
    auto* appsBack = back->namedObjectsDictionary().getAt<Dictionary>("CHVT_Applications");
    ASSERT_NE(appsBack, nullptr);
    const auto* x = appsBack->getAt<Xrecord>("CHVT_Profiles_General");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->items(), items);
    // The reference leads to the layer of the drawing read.
    const auto* referenced = back->get<LayerRecord>(x->items()[6].id());
    ASSERT_NE(referenced, nullptr);
    EXPECT_EQ(referenced->name(), "CHVT_Band");
    const auto* inner = appsBack->getAt<Dictionary>("Nested");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getAt<Xrecord>("Inner")->items().front().text(), "tief");
    // An entry without items must stay an entry, and not be dropped with its name.
    ASSERT_NE(appsBack->getAt<Xrecord>("Leer"), nullptr);
    EXPECT_TRUE(appsBack->getAt<Xrecord>("Leer")->items().empty());
    ExpectSavingIsAFixedPoint(*back);
}

TEST(DxfRoundTrip, ControlCharactersInTextsTravelInCaretNotation) {
    // A line break in a title once ended the text's line early: the rest
    // was taken for a group code and nobody could open the drawing.
    const std::string awkward = "Querprofil\nNord\r\tA^B ^ \x01\x7F^";
    auto db = Database::createDefault();
    auto text = std::make_unique<Text>();
    // awkward holds a line feed, a carriage return, a tab, carets before a letter and before a
    // blank, the control characters 1 and 127, and a caret at the very end, where nothing follows
    // to tell its meaning.
    text->setTextString(awkward);
    db->modelSpace().append(std::move(text));
    // Layer names, dictionary keys, header values and extended data go through the same line-based
    // text as entity texts, so each gets a control character here.
    const ObjectId layer = db->layers().add(std::make_unique<LayerRecord>("Ebene\r1"));
    db->modelSpace().entities().front()->setLayer(layer);
    db->namedObjectsDictionary().setAt("Ein\nTrag", std::make_unique<Xrecord>(TypedValues{{1, awkward}}));
    db->setHeaderVariable("$PROJECTNAME", {TypedValue(1, awkward)});
    db->modelSpace().entities().front()->setExtendedData({{1001, "CHVT"}, {1000, "roh\nzeile"}});

    const std::string written = db->writeDxfText();
    // No carriage return may be left: the writer ends its lines with a line feed, so one could
    // only come from a text.
    EXPECT_EQ(written.find('\r'), std::string::npos);
    // A control character is written as a caret and the character 64 places above it: line feed,
    // 10, becomes ^J, as J is 74. 127 becomes ^?. A caret of the text itself gets a blank behind
    // it, so "A^B" is written "A^ B" and cannot be taken for a control character.
    EXPECT_NE(written.find("\n  1\nQuerprofil^JNord^M^IA^ B ^  ^A^?^ \n"), std::string::npos) << written;
    EXPECT_NE(written.find("\nEbene^M1\n"), std::string::npos);
    EXPECT_NE(written.find("\n1000\nroh^Jzeile\n"), std::string::npos);
    auto back = RoundTrip(*db);
    ASSERT_TRUE(back);
    const auto* t = dynamic_cast<const Text*>(back->modelSpace().entities().at(0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->textString(), awkward);
    EXPECT_EQ(back->get<LayerRecord>(t->layerId())->name(), "Ebene\r1");
    const auto* x = back->namedObjectsDictionary().getAt<Xrecord>("Ein\nTrag");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->items().front().text(), awkward);
    EXPECT_EQ(back->headerVariable("$PROJECTNAME")->front().text(), awkward);
    // Extended data is kept as the file holds it: the line break set through
    // the interface now reads as the file has it, and stays so.
    EXPECT_EQ(t->extendedData().back().value, "roh^Jzeile");
    // The extended data is now held in its written form, yet the second text equals the first:
    // what is already in caret notation is not encoded again.
    EXPECT_EQ(back->writeDxfText(), written);

    // Read from a file: a caret before anything but '@' to '_', '?' and a
    // blank stands for itself.
    auto read = Read(DxfLines(R"(
        0 SECTION
        2 ENTITIES
        0 TEXT
        1 x^2 ^ a^Jb^M^ ^
        0 ENDSEC
        0 EOF
    )"));
    ASSERT_TRUE(read);
    // Read from left to right: ^2 stays, as 2 is not among the characters that make a control
    // character; caret and blank give one caret; ^J and ^M give line feed and carriage return; the
    // last caret has nothing after it and stays.
    EXPECT_EQ(dynamic_cast<const Text*>(read->modelSpace().entities().at(0))->textString(), "x^2 ^a\nb\r^^");

    // A group kept raw with a control character right after a caret: the
    // caret stands for itself, and written so it still does (put in front of
    // "^A" it made "^^A", a control character and an A).
    auto kept = Read(DxfLines("0 SECTION\n2 ENTITIES\n0 CIRCLE\n8 A^\x01\n40 1\n0 ENDSEC\n0 EOF\n"));
    ASSERT_TRUE(kept);
    const std::string keptText = kept->writeDxfText();
    EXPECT_NE(keptText.find("\n  8\nA^ ^A\n"), std::string::npos);
    ExpectSavingIsAFixedPoint(*kept);
}

TEST(DxfRoundTrip, RealsComeBackBitForBit) {
    // Short decimals, long ones, tiny and huge values, as the writer's
    // shortest form and the reader's fast and careful paths meet them.
    TypedValues items;
    // A fixed seed gives the same values on each run with the same library.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    for (const double v : {0.1, 2.675, -0.0, 1e-5, 123456789012345.0, 1234567890123456.0, 0.30000000000000004, 5e-324,
                           1.7976931348623157e308, 43.5, -243.0})
        items.emplace_back(40, v);
    for (int i = 0; i < 2000; ++i) {
        // Runs through the powers from 10 to the -20 up to 10 to the 19, so numbers in plain and
        // in exponent notation both occur.
        const double scale = std::pow(10.0, static_cast<double>(i % 40) - 20.0);
        items.emplace_back(40, unit(random) * scale);
        // Up to 1000 in size, with at most three decimals: values that have a short decimal form.
        items.emplace_back(40, std::round(unit(random) * 1e6) / 1e3);  // three decimals
    }
    auto db = Database::createDefault();
    db->namedObjectsDictionary().setAt("Zahlen", std::make_unique<Xrecord>(items));
    auto back = RoundTrip(*db);
    ASSERT_TRUE(back);
    const auto* x = back->namedObjectsDictionary().getAt<Xrecord>("Zahlen");
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(x->items().size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Compared as bytes because == calls -0.0 and 0.0 equal and would let a lost sign pass.
        const double a = items[i].real(), b = x->items()[i].real();
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << i << ": " << a << " became " << b;
    }
}

TEST(DxfRoundTrip, RealsAreWrittenAsToCharsWritesThem) {
    // The writer's own formatting is pinned to std::to_chars's shortest form
    // (with ".0" after an integer): saved drawings stay byte for byte the
    // same. Values of every magnitude, both notations and the ties between.
    std::vector<double> values = {0.1,
                                  -0.0,
                                  0.0,
                                  1.0,
                                  100000.0,
                                  1e5,
                                  123456.0,
                                  1e15,
                                  1e16,
                                  1e22,
                                  1.5e17,
                                  2e-5,
                                  1e-4,
                                  0.00123,
                                  5e-324,
                                  1e300,
                                  -243.0,
                                  7310.731000000001,
                                  9007199254740991.0,
                                  9007199254740992.0,
                                  -9007199254740993.0,
                                  4503599627370497.0,
                                  1.7976931348623157e308,
                                  2.2250738585072014e-308};
    std::mt19937_64 random(11);
    for (int i = 0; i < 20000; ++i) {
        // Random bits taken as a double spread over the whole range of exponents, but also give
        // infinities and NaNs, which the reader takes for no real number and which are left out.
        const std::uint64_t bits = random();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v)) values.push_back(v);
        // An integer from -1000000 to 1000000 times a power between 10 to the -15 and 10 to the
        // 14: numbers of few digits, where plain and exponent notation are about equally long.
        values.push_back(static_cast<double>(static_cast<std::int64_t>(random() % 2000001) - 1000000) *
                         std::pow(10.0, static_cast<double>(random() % 30) - 15.0));
        values.push_back(std::sin(i * 0.01) * 100.0);
    }
    // A text first, which marks in the written file where the numbers begin.
    TypedValues items{{1, "Anfang"}};
    for (const double v : values) items.emplace_back(40, v);
    auto db = Database::createDefault();
    db->namedObjectsDictionary().setAt("Zahlen", std::make_unique<Xrecord>(items));
    const std::string text = db->writeDxfText();
    // The marker with its two line feeds is 8 characters long, so reading starts at the code line
    // of the first number.
    std::istringstream in(text.substr(text.find("\nAnfang\n") + 8));
    std::string code, value;
    for (const double v : values) {
        ASSERT_TRUE(std::getline(in, code) && std::getline(in, value));
        char expected[64];
        char* end = std::to_chars(expected, expected + sizeof expected, v).ptr;
        // to_chars gives 1.0 as "1", which has neither a point nor an exponent and is expected as
        // "1.0". 100000 comes out as "1e+05", the shorter form, and gets nothing added.
        if (std::string_view(expected, static_cast<std::size_t>(end - expected)).find_first_of(".e") ==
            std::string_view::npos)
            end = std::copy_n(".0", 2, end);
        // An assertion, so that the first wrong number ends the test instead of tens of thousands
        // of messages following.
        ASSERT_EQ(value, std::string(expected, end)) << code;
    }
}

TEST(DxfRoundTrip, ErasedObjectsAreNotWritten) {
    auto db = Database::createDefault();
    const ObjectId kept = db->modelSpace().append(std::make_unique<Line>());
    const ObjectId gone = db->modelSpace().append(std::make_unique<Line>());
    db->get<Line>(gone)->erase();
    const ObjectId block = db->blocks().add(std::make_unique<BlockRecord>("CHVT_TEMP_PROFILE_BLOCK"));
    db->get<BlockRecord>(block)->erase();
    // A dictionary erased with what it holds, and a reference to an erased
    // layer: the reference becomes null rather than pointing nowhere.
    Dictionary& root = db->namedObjectsDictionary();
    root.setAt("Weg", std::make_unique<Dictionary>());
    root.getAt<Dictionary>("Weg")->setAt("Inhalt", std::make_unique<Xrecord>(TypedValues{{1, "x"}}));
    // Taken while the dictionary still stands; its handle is needed to look for the record in the
    // drawing read back.
    const ObjectId innerRecord = root.getAt<Dictionary>("Weg")->getAt("Inhalt");
    root.getAt<Dictionary>("Weg")->erase();
    const ObjectId layer = db->layers().add(std::make_unique<LayerRecord>("Alt"));
    root.setAt("Bleibt", std::make_unique<Xrecord>(TypedValues{{330, layer}, {1, "y"}}));
    db->get<LayerRecord>(layer)->erase();

    auto back = RoundTrip(*db);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->modelSpace().entities().size(), 1u);
    EXPECT_EQ(back->modelSpace().entities()[0]->handle(), kept.handle());
    EXPECT_FALSE(back->blocks().has("CHVT_TEMP_PROFILE_BLOCK"));
    EXPECT_TRUE(back->namedObjectsDictionary().getAt("Weg").isNull());
    // Looked up by handle as well, because a record written without its owner would not be found
    // by name.
    EXPECT_EQ(back->get(back->idOf(innerRecord.handle())), nullptr);
    EXPECT_FALSE(back->layers().has("Alt"));
    const auto* stays = back->namedObjectsDictionary().getAt<Xrecord>("Bleibt");
    ASSERT_NE(stays, nullptr);
    // The item itself stays, with handle 0, so the items behind it keep their places.
    EXPECT_EQ(stays->items().front().id().handle(), 0u);
}

TEST(DxfRoundTrip, LeftAlignedTextKeepsItsAlignmentPoint) {
    auto db = Database::createDefault();
    auto text = std::make_unique<Text>();
    text->setTextString("Titel");
    text->setPosition(Point3d(3, 4, 0));
    // The same point as the position: for a text aligned left on its baseline it tells nothing
    // new, but it was set and has to be found again.
    text->setAlignmentPoint(Point3d(3, 4, 0));
    db->modelSpace().append(std::move(text));
    auto back = RoundTrip(*db);
    ASSERT_TRUE(back);
    const auto* t = dynamic_cast<const Text*>(back->modelSpace().entities().at(0));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->alignmentPoint(), Point3d(3, 4, 0));
    EXPECT_TRUE(t->isLeftBaseline());
}

// A drawing of 2000 with an entity kind, a table record kind and an object
// kind that are not modelled, extended data and an extension dictionary.
const std::string kModernFile = Dxf({{0, "SECTION"},
                                     {2, "HEADER"},
                                     {9, "$ACADVER"},
                                     {1, "AC1015"},
                                     {9, "$HANDSEED"},
                                     {5, "400"},
                                     {9, "$LIMMAX"},
                                     {10, "420.0"},
                                     {20, "297.0"},
                                     {9, "$USERI1"},
                                     {70, "42"},
                                     {0, "ENDSEC"},
                                     {0, "SECTION"},
                                     {2, "TABLES"},
                                     {0, "TABLE"},
                                     {2, "LAYER"},
                                     {5, "2"},
                                     {330, "0"},
                                     {100, "AcDbSymbolTable"},
                                     {70, "1"},
                                     {0, "LAYER"},
                                     {5, "10"},
                                     {330, "2"},
                                     {100, "AcDbSymbolTableRecord"},
                                     {100, "AcDbLayerTableRecord"},
                                     {2, "0"},
                                     {70, "0"},
                                     {62, "-7"},
                                     {6, "CONTINUOUS"},
                                     {0, "ENDTAB"},
                                     {0, "TABLE"},
                                     {2, "APPID"},
                                     {5, "3"},
                                     {330, "0"},
                                     {100, "AcDbSymbolTable"},
                                     {70, "1"},
                                     {0, "APPID"},
                                     {5, "11"},
                                     {330, "3"},
                                     {100, "AcDbSymbolTableRecord"},
                                     {100, "AcDbRegAppTableRecord"},
                                     {2, "CHVT"},
                                     {70, "0"},
                                     {0, "ENDTAB"},
                                     {0, "ENDSEC"},
                                     {0, "SECTION"},
                                     {2, "BLOCKS"},
                                     {0, "BLOCK"},
                                     {5, "21"},
                                     {100, "AcDbEntity"},
                                     {8, "0"},
                                     {100, "AcDbBlockBegin"},
                                     {2, "Doppelt"},
                                     {70, "0"},
                                     {10, "0"},
                                     {20, "0"},
                                     {30, "0"},
                                     {3, "Doppelt"},
                                     {0, "ENDBLK"},
                                     {5, "500"},
                                     {100, "AcDbEntity"},
                                     {8, "0"},
                                     {100, "AcDbBlockEnd"},
                                     {0, "ENDSEC"},
                                     {0, "SECTION"},
                                     {2, "ENTITIES"},
                                     {0, "CIRCLE"},
                                     {5, "20"},
                                     {102, "{ACAD_XDICTIONARY"},
                                     {360, "30"},
                                     {102, "}"},
                                     {330, "1F"},
                                     {100, "AcDbEntity"},
                                     {8, "0"},
                                     {100, "AcDbCircle"},
                                     {10, "1.0"},
                                     {20, "2.0"},
                                     {30, "0.0"},
                                     {40, "0.5"},
                                     {1001, "CHVT"},
                                     {1000, "Kreis"},
                                     {1040, "2.5"},
                                     {0, "LINE"},
                                     {5, "21"},
                                     {330, "1F"},
                                     {100, "AcDbEntity"},
                                     {8, "0"},
                                     {420, "16711680"},
                                     {100, "AcDbLine"},
                                     {10, "0"},
                                     {20, "0"},
                                     {30, "0"},
                                     {11, "1"},
                                     {21, "1"},
                                     {31, "0"},
                                     {999, "Anmerkung"},
                                     {1001, "CHVT"},
                                     {1070, "3"},
                                     {0, "ENDSEC"},
                                     {0, "SECTION"},
                                     {2, "OBJECTS"},
                                     {0, "DICTIONARY"},
                                     {5, "C"},
                                     {330, "0"},
                                     {100, "AcDbDictionary"},
                                     {3, "ACAD_GROUP"},
                                     {350, "D"},
                                     {0, "DICTIONARY"},
                                     {5, "D"},
                                     {330, "C"},
                                     {100, "AcDbDictionary"},
                                     {0, "DICTIONARY"},
                                     {5, "30"},
                                     {330, "20"},
                                     {100, "AcDbDictionary"},
                                     {280, "1"},
                                     {3, "X"},
                                     {360, "31"},
                                     {0, "XRECORD"},
                                     {5, "31"},
                                     {330, "30"},
                                     {100, "AcDbXrecord"},
                                     {280, "1"},
                                     {1, "am Kreis"},
                                     {40, "1.0"},
                                     {1001, "CHVT"},
                                     {1000, "am Eintrag"},
                                     {0, "SORTENTSTABLE"},
                                     {5, "32"},
                                     {330, "C"},
                                     {100, "AcDbSortentsTable"},
                                     {330, "1F"},
                                     {331, "20"},
                                     {5, "21"},
                                     {0, "ENDSEC"},
                                     {0, "EOF"}});

TEST(DxfRead, KeepsWhatItDoesNotModelGroupForGroup) {
    // The fixture's seed is 400, yet an ENDBLK has the handle 500, and the BLOCK has 21, which the
    // LINE has too; both clashes have to be settled while reading.
    auto db = Read(kModernFile);
    ASSERT_TRUE(db);
    // Off layer: negative colour.
    const LayerRecord* zero = db->layers().find("0");
    ASSERT_NE(zero, nullptr);
    EXPECT_TRUE(zero->isOff());
    EXPECT_EQ(zero->colorIndex(), 7);
    EXPECT_EQ(db->headerVariable("$USERI1")->front().integer(), 42);
    // New objects go above the file's seed and above the handles of BLOCK
    // groups; a BLOCK group's handle that an entity has, too, is replaced.
    EXPECT_GT(db->modelSpace().append(std::make_unique<Line>()).handle(), 0x500u);
    EXPECT_TRUE(db->blocks().has("Doppelt"));

    auto back = RoundTrip(*db);
    ASSERT_TRUE(back);
    const std::vector<Entity*> entities = back->modelSpace().entities();
    // The line appended above has been written as well, which is why at least two entities are
    // asked for and the checks look at the first two.
    ASSERT_GE(entities.size(), 2u);
    const auto* circle = dynamic_cast<const RawEntity*>(entities[0]);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->dxfName(), "CIRCLE");
    EXPECT_EQ(circle->handle(), 0x20u);
    // The handle, the 102 group with the extension dictionary and the owner's 330 are not among
    // the tags: they are kept as links of the object, and the extended data in a list of its own.
    // What is left keeps its order and its spelling, "1.0" as text and not a number.
    const std::vector<RawTag> circleTags = {{100, "AcDbEntity"}, {8, "0"},    {100, "AcDbCircle"}, {10, "1.0"},
                                            {20, "2.0"},         {30, "0.0"}, {40, "0.5"}};
    EXPECT_EQ(circle->tags(), circleTags);
    EXPECT_EQ(circle->extendedData(), (std::vector<RawTag>{{1001, "CHVT"}, {1000, "Kreis"}, {1040, "2.5"}}));
    EXPECT_EQ(circle->extensionDictionaryId().handle(), 0x30u);
    const auto* xdict = back->get<Dictionary>(circle->extensionDictionaryId());
    ASSERT_NE(xdict, nullptr);
    // Set by the 280 with value 1 in dictionary 30.
    EXPECT_TRUE(xdict->isHardOwner());
    const auto* xrecord = xdict->getAt<Xrecord>("X");
    ASSERT_NE(xrecord, nullptr);
    // The xrecord's own 280 is a flag before the items and is not one of them.
    EXPECT_EQ(xrecord->items(), (TypedValues{{1, "am Kreis"}, {40, 1.0}}));
    EXPECT_EQ(xrecord->extendedData(), (std::vector<RawTag>{{1001, "CHVT"}, {1000, "am Eintrag"}}));

    const auto* line = dynamic_cast<const Line*>(entities[1]);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->extendedData(), (std::vector<RawTag>{{1001, "CHVT"}, {1070, "3"}}));
    EXPECT_EQ(line->endPoint(), Point3d(1, 1, 0));

    const std::string text = back->writeDxfText();
    EXPECT_NE(text.find("420\n16711680\n"), std::string::npos);
    EXPECT_NE(text.find("999\nAnmerkung\n"), std::string::npos);
    // The 5 with 21 at the end is part of the sorting table's data and no handle of its own. It
    // still reads 21 because the line kept its handle and the BLOCK had to give way.
    EXPECT_NE(text.find("SORTENTSTABLE\n  5\n32\n330\nC\n100\nAcDbSortentsTable\n330\n1F\n331\n20\n  5\n21\n"),
              std::string::npos);
    EXPECT_NE(text.find("$LIMMAX\n 10\n420.0\n 20\n297.0\n"), std::string::npos);
    // Written as AC1027, although the file read was AC1015.
    EXPECT_NE(text.find("$ACADVER\n  1\nAC1027\n"), std::string::npos);
}

TEST(DxfRead, ModelledKindsWriteBackWhatTheyRead) {
    // Groups of kinds the host models, each a way in which writing from the
    // model lost or changed what the file held.
    const std::string text = DxfLines(R"(
        0 SECTION
        2 HEADER
        9 $ACADVER
        1 AC1032
        0 ENDSEC
        0 SECTION
        2 TABLES
        0 TABLE
        2 LTYPE
        0 LTYPE
        5 40
        2 Strich
        70 0
        3 __ __
        72 65
        73 2
        40 5.08
        49 3.175
        74 0
        49 -1.905
        74 0
        0 ENDTAB
        0 TABLE
        2 STYLE
        0 STYLE
        5 41
        2 Schräg
        70 0
        40 0.0
        41 1.0
        50 15.0
        71 0
        42 2.5
        3 arial.ttf
        4
        0 ENDTAB
        0 TABLE
        2 DIMSTYLE
        0 DIMSTYLE
        105 42
        100 AcDbSymbolTableRecord
        100 AcDbDimStyleTableRecord
        2 Querprofil
        70 0
        40 1.0
        69 2
        70 3
        71 0
        0 ENDTAB
        0 ENDSEC
        0 SECTION
        2 BLOCKS
        0 BLOCK
        5 43
        8 0
        2 *Paper_Space0
        70 0
        10 0
        20 0
        0 LINE
        5 44
        100 AcDbEntity
        67 1
        8 0
        100 AcDbLine
        10 0
        20 0
        11 5
        21 5
        0 ENDBLK
        5 45
        0 ENDSEC
        0 SECTION
        2 ENTITIES
        0 TEXT
        5 46
        8 0
        10 0
        20 0
        40 2.5
        1 schräg
        50 30.0
        0 ENDSEC
        0 SECTION
        2 OBJECTS
        0 DICTIONARY
        5 C
        100 AcDbDictionary
        280 1
        3 Weich
        350 47
        0 XRECORD
        5 47
        330 C
        100 AcDbXrecord
        1 x
        0 ENDSEC
        0 EOF
    )");
    // Two things are shown on the same text: the groups listed below are there after one writing,
    // and a second reading and writing changes nothing more.
    auto db = Read(text);
    ASSERT_TRUE(db);
    const std::string written = db->writeDxfText();
    // Groups are looked for with the writer's padding of the codes, so " 70" has a blank in front
    // and "350" has none. Two groups in a row pin the order as well: the 70 that counts as the
    // fill colour is told from the flags by standing after the 69.
    const struct {
        const char* what;
        const char* groups;
    } kept[] = {
        {"a dimension style's second 70 (text fill colour) after 69", " 69\n2\n 70\n3\n"},
        {"its flags stay those of its first 70", "Querprofil\n 70\n0\n"},
        {"a linetype's total length as the file gave it", " 40\n5.08\n"},
        {"an angle in degrees as read", " 50\n30.0\n"},
        {"a text style's obliquing angle as read", " 50\n15.0\n"},
        {"the entities of a layout's block, in paper space", "100\nAcDbEntity\n 67\n1\n  8\n0\n100\nAcDbLine\n"},
        {"a hard-owner dictionary's soft entries", "Weich\n350\n47\n"},
    };
    // The whole text written is added to the message, since a missing group says nothing about
    // what stands there instead.
    for (const auto& k : kept) EXPECT_NE(written.find(k.groups), std::string::npos) << k.what << "\n" << written;
    EXPECT_EQ(db->dimStyles().find("Querprofil")->flags(), 0);
    auto again = RoundTrip(*db);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->writeDxfText(), written);
}

TEST(DxfRead, WhatIsNoColourReadsAsTheDefaultColour) {
    // Layers: 1 to 255, negative when turned off, else 7. Entities: 0 (by
    // block) to 256 (by layer), else by layer: what setting them would take.
    auto db = Read(DxfLines(R"(
        0 SECTION
        2 TABLES
        0 TABLE
        2 LAYER
        0 LAYER
        2 Null
        62 0
        0 LAYER
        2 Aus
        62 -3
        0 LAYER
        2 Weit
        62 -300
        0 ENDTAB
        0 ENDSEC
        0 SECTION
        2 ENTITIES
        0 LINE
        62 0
        0 LINE
        62 255
        0 LINE
        62 300
        0 LINE
        62 -7
        0 LINE
        62 2147483648
        0 ENDSEC
        0 EOF
    )"));
    ASSERT_TRUE(db);
    const struct {
        const char* name;
        int color;
        bool off;
    } layers[] = {{"Null", 7, false}, {"Aus", 3, true}, {"Weit", 7, false}};
    // -300 is negative, but its amount is no colour, so the layer is not turned off either: the
    // sign counts when the colour does.
    for (const auto& l : layers) {
        const LayerRecord* layer = db->layers().find(l.name);
        ASSERT_NE(layer, nullptr) << l.name;
        EXPECT_EQ(layer->colorIndex(), l.color) << l.name;
        EXPECT_EQ(layer->isOff(), l.off) << l.name;
    }
    std::vector<int> colors;
    // In the order of the file: 0 and 255 are in range, 300 and -7 are not. 2147483648 is one more
    // than a 32-bit int holds; it has to end as by layer too, and neither wrap to a negative
    // number nor fail the read.
    for (const Entity* e : db->modelSpace().entities()) colors.push_back(e->colorIndex());
    EXPECT_EQ(colors, (std::vector<int>{0, 255, kColorByLayer, kColorByLayer, kColorByLayer}));
}

// A drawing of 2000 whose tables hold the standard records, with more
// layers, entities and objects as a case needs (lines of "code value").
std::string DrawingWith(std::string_view layers, std::string_view entities, std::string_view objects = "") {
    return DxfLines(R"(
        0 SECTION
        2 HEADER
        9 $ACADVER
        1 AC1015
        9 $HANDSEED
        5 100
        0 ENDSEC
        0 SECTION
        2 TABLES
        0 TABLE
        2 LTYPE
        5 5
        0 LTYPE
        5 6
        2 ByBlock
        0 LTYPE
        5 7
        2 ByLayer
        0 LTYPE
        5 8
        2 Continuous
        0 ENDTAB
        0 TABLE
        2 LAYER
        5 2
    )") + DxfLines(layers) +
           DxfLines(R"(
        0 ENDTAB
        0 TABLE
        2 STYLE
        5 3
        0 STYLE
        5 9
        2 Standard
        0 ENDTAB
        0 ENDSEC
        0 SECTION
        2 ENTITIES
    )") + DxfLines(entities) +
           (objects.empty() ? "" : DxfLines("0 ENDSEC\n0 SECTION\n2 OBJECTS\n") + DxfLines(objects)) +
           DxfLines("0 ENDSEC\n0 EOF\n");
}

TEST(DxfRead, RepairsAreReportedWithHandleKindAndWhatWasDone) {
    // The usual layer 0. A case with a layer table that leaves it out gets the report of a missing
    // standard layer, so the others begin with it.
    const std::string zero = "0 LAYER\n5 10\n2 0\n6 Continuous\n";
    // The reports are compared whole and in order, so a case fails on a missing repair as well as
    // on one too many. Wasser and WASSER give one new layer, since names are matched without
    // regard to case; fluss is renamed for the same reason, because Fluss came first.
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> report;
    } cases[] = {
        {"nothing to repair", DrawingWith(zero, "0 LINE\n5 20\n8 0\n"), {}},
        {"undefined linetype of a layer and an entity",
         DrawingWith(zero + "0 LAYER\n5 11\n2 Fluss\n6 STRICH\n", "0 LINE\n5 20\n8 Fluss\n6 STRICH\n"),
         {"11 LAYER: Linientyp \"STRICH\" fehlt, durch \"Continuous\" ersetzt",
          "20 LINE: Linientyp \"STRICH\" fehlt, durch VonLayer ersetzt"}},
        {"undefined text style",
         DrawingWith(zero, "0 TEXT\n5 20\n8 0\n1 x\n7 Titel\n"),
         {"20 TEXT: Textstil \"Titel\" fehlt, durch \"Standard\" ersetzt"}},
        {"layer missing from the layer table",
         DrawingWith(zero, "0 LINE\n5 20\n8 Wasser\n0 LINE\n5 21\n8 WASSER\n"),
         {"102 LAYER: Layer \"Wasser\" fehlte, angelegt"}},
        {"name taken twice",
         DrawingWith(zero + "0 LAYER\n5 11\n2 Fluss\n0 LAYER\n5 12\n2 fluss\n", ""),
         {"12 LAYER: Name \"fluss\" doppelt, umbenannt in \"fluss$1\""}},
        {"handle taken twice",
         DrawingWith(zero, "0 LINE\n5 20\n8 0\n0 LINE\n5 20\n8 0\n"),
         {"22 LINE: Handle 20 doppelt, neu vergeben"}},
        {"undefined block",
         DrawingWith(zero, "0 INSERT\n5 20\n8 0\n2 Marke\n"),
         {"102 BLOCK_RECORD: Block \"Marke\" fehlte, leer angelegt"}},
        {"colours that are none",
         DrawingWith(zero + "0 LAYER\n5 11\n2 Fluss\n62 0\n", "0 LINE\n5 20\n8 0\n62 300\n"),
         {"11 LAYER: Farbe 0 ungültig, durch 7 ersetzt", "20 LINE: Farbe 300 ungültig, durch VonLayer ersetzt"}},
        {"standard layer missing",
         DrawingWith("0 LAYER\n5 11\n2 Fluss\n", ""),
         {"102 LAYER: Standardeintrag \"0\" fehlte, angelegt"}},
        {"standard objects missing and an entry of a missing object",
         DrawingWith(zero, "", "0 DICTIONARY\n5 C\n100 AcDbDictionary\n3 Fehlt\n350 99\n"),
         {"C DICTIONARY: Eintrag \"ACAD_GROUP\" fehlte, angelegt",
          "C DICTIONARY: Eintrag \"ACAD_LAYOUT\" fehlte, angelegt",
          "C DICTIONARY: Eintrag \"ACAD_PLOTSTYLENAME\" fehlte, angelegt",
          "10C LAYOUT: das Layout von *Model_Space fehlte, als \"Model\" angelegt",
          "10D LAYOUT: das Layout von *Paper_Space fehlte, als \"Layout1\" angelegt",
          "C DICTIONARY: Eintrag \"Fehlt\" verwies auf das fehlende Objekt 99, entfernt"}},
        {"references without a block name, or without the group of it",
         DrawingWith(zero, "0 INSERT\n5 20\n8 0\n2\n0 INSERT\n5 21\n8 0\n2\n0 INSERT\n5 22\n8 0\n10 1\n"),
         {"102 BLOCK_RECORD: Block \"Block_ohne_Namen\" für Einfügungen ohne Blocknamen leer angelegt"}},
        {"only a reference without the group of its block name (its block is made while the blocks are walked)",
         DrawingWith(zero, "0 INSERT\n5 22\n8 0\n10 1\n"),
         {"10F BLOCK_RECORD: Block \"Block_ohne_Namen\" für Einfügungen ohne Blocknamen leer angelegt"}},
        {"block defined twice",
         DxfLines("0 SECTION\n2 BLOCKS\n0 BLOCK\n5 30\n2 B\n0 ENDBLK\n5 31\n0 BLOCK\n5 32\n2 B\n0 LINE\n5 33\n8 0\n"
                  "0 ENDBLK\n5 34\n0 ENDSEC\n0 EOF\n"),
         {"36 BLOCK_RECORD: Block \"B\" doppelt definiert, umbenannt in \"B$1\""}},
        {"references of kinds kept as groups",
         DrawingWith(zero + "0 LAYER\n5 11\n2 Fluss\n390 EE\n",
                     "0 CIRCLE\n5 20\n100 AcDbEntity\n8 Wasser\n6 STRICH\n62 300\n347 AB\n100 AcDbCircle\n40 1\n"
                     "0 MTEXT\n5 21\n100 AcDbEntity\n8 Wasser\n100 AcDbMText\n7 Titel\n1 x\n"
                     "0 DIMENSION\n5 22\n100 AcDbEntity\n8\n100 AcDbDimension\n3 Fehlt\n"
                     "0 POLYLINE\n5 23\n100 AcDbEntity\n8 0\n100 AcDb2dPolyline\n66 1\n"
                     "0 VERTEX\n5 24\n100 AcDbEntity\n8 0\n6 STRICH\n100 AcDbVertex\n100 AcDb2dVertex\n10 0\n20 0\n"
                     "0 SEQEND\n5 25\n100 AcDbEntity\n8 0\n"
                     "0 LINE\n5 26\n8\n347 AB\n"),
         {"26 LINE: Layer ohne Namen, durch \"0\" ersetzt", "10F LAYER: Layer \"Wasser\" fehlte, angelegt",
          "20 CIRCLE: Linientyp \"STRICH\" fehlt, durch VonLayer ersetzt",
          "20 CIRCLE: Farbe 300 ungültig, durch VonLayer ersetzt", "20 CIRCLE: Material AB fehlt, Verweis entfernt",
          "21 MTEXT: Textstil \"Titel\" fehlt, durch \"Standard\" ersetzt",
          "22 DIMENSION: Layer ohne Namen, durch \"0\" ersetzt",
          "22 DIMENSION: Bemaßungsstil \"Fehlt\" fehlt, durch \"Standard\" ersetzt",
          "24 VERTEX: Linientyp \"STRICH\" fehlt, durch VonLayer ersetzt",
          "26 LINE: Material AB fehlt, Verweis entfernt", "11 LAYER: Plotstil EE fehlt, Verweis entfernt"}},
        // The first group of a code counts; a later one is kept, unless the
        // first is a default that is not written: read again, the later one
        // would count.
        {"a later group of a code whose first is at its default",
         DrawingWith(zero + "0 LAYER\n5 11\n2 Fluss\n290 1\n290 0\n",
                     "0 LINE\n5 20\n8 0\n62 256\n62 1\n0 LINE\n5 21\n8 0\n62 3\n62 1\n"),
         {"20 LINE: Gruppe 62 \"1\" doppelt, entfernt (es gilt die erste)",
          "11 LAYER: Gruppe 290 \"0\" doppelt, entfernt (es gilt die erste)"}},
        // What a small R12 file leaves out with its whole table or section is
        // implied, and completing it no repair.
        {"R12 without tables", DxfLines("0 SECTION\n2 ENTITIES\n0 LINE\n8 Fluss\n6 CONTINUOUS\n0 ENDSEC\n0 EOF\n"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Read() records an error for a text that cannot be read, so these faults have to be
        // repaired and not rejected.
        auto db = Read(c.text);
        ASSERT_TRUE(db);
        std::vector<std::string> report;
        // describe() gives handle, kind and what was done in one line, the same form as the
        // expected reports.
        for (const Repair& r : db->repairs()) report.push_back(r.describe());
        EXPECT_EQ(report, c.report);
        // Saved, the drawing reads without a repair, and audited it needs none.
        auto again = RoundTrip(*db);
        ASSERT_TRUE(again);
        EXPECT_TRUE(again->repairs().empty()) << again->repairs().front().describe();
        // The audit looks at the drawing repaired in memory, the line above at the one saved and
        // read.
        EXPECT_TRUE(db->audit().empty());
    }
}

// The layouts' dictionary with a group the host does not model is kept as
// its groups, with the layouts it owns: it was taken for missing, replaced by
// an empty one, and the layouts were lost on saving (found by fuzzing).
TEST(DxfRead, AStandardDictionaryKeptAsItsGroupsStaysWithWhatItOwns) {
    // Starts from the writer's own text, so that the fixture stays a complete drawing; the
    // assertion below fails when the writer's form changes and the place is no longer found.
    std::string text = Database::createDefault()->writeDxfText();
    const std::string entries = "\n281\n1\n  3\nModel\n";
    ASSERT_NE(text.find(entries), std::string::npos);
    // A group 90 is slipped in between the 281 and the first entry. That is enough for the
    // dictionary to be kept as raw groups, in which the entry Model still has to count as owned.
    text.replace(text.find(entries), entries.size(), "\n281\n1\n 90\n7\n  3\nModel\n");
    auto db = Read(text);
    ASSERT_TRUE(db);
    EXPECT_TRUE(db->repairs().empty()) << db->repairs().front().describe();
    const std::string written = db->writeDxfText();
    // Order counts here: the 90 has to stay in front of the entry it was read before.
    EXPECT_NE(written.find("\n 90\n7\n  3\nModel\n"), std::string::npos);
    ExpectSavingIsAFixedPoint(*db);
}

TEST(DxfRead, ALayerMadeForAKeptKindHasItsLinetypeAsTheOthers) {
    // Made after the standard records it had none, was written with the
    // name "Continuous", and read again took the record's own spelling.
    auto db = Read(DxfLines(R"(
        0 SECTION
        2 TABLES
        0 TABLE
        2 LTYPE
        0 LTYPE
        2 CONTINUOUS
        0 ENDTAB
        0 TABLE
        2 LAYER
        0 LAYER
        2 0
        6 CONTINUOUS
        0 ENDTAB
        0 ENDSEC
        0 SECTION
        2 ENTITIES
        0 CIRCLE
        8 Wasser
        40 1
        0 ENDSEC
        0 EOF
    )"));
    ASSERT_TRUE(db);
    const LayerRecord* made = db->layers().find("Wasser");
    ASSERT_NE(made, nullptr);
    // Looked up without regard to case, "Continuous" finds the record spelt CONTINUOUS.
    EXPECT_EQ(made->linetypeId(), db->linetypes().lookup("Continuous"));
    ExpectSavingIsAFixedPoint(*db);
}

TEST(DxfRead, ATextWithoutAStyleIsSavedWithTheStandardStyleAsTheDrawingSpellsIt) {
    // It was written with the name "Standard", and read again took the
    // record's own spelling (found by fuzzing).
    auto db = Read(DxfLines(R"(
        0 SECTION
        2 TABLES
        0 TABLE
        2 STYLE
        0 STYLE
        2 StanDard
        0 ENDTAB
        0 ENDSEC
        0 SECTION
        2 ENTITIES
        0 TEXT
        8 0
        1 Nr. 2
        0 ENDSEC
        0 EOF
    )"));
    ASSERT_TRUE(db);
    // Names are matched without regard to case, so StanDard is the standard style, and the text
    // has to name it in that spelling.
    EXPECT_NE(db->writeDxfText().find("\n  7\nStanDard\n"), std::string::npos);
    ExpectSavingIsAFixedPoint(*db);
}

TEST(DxfRead, AStandardEntryOfAnotherKindKeepsWhatItOwns) {
    // ACAD_LAYOUT an xrecord that owns the layouts: a dictionary is made in
    // its place, and the xrecord stays with the layouts (it was erased, and
    // the layouts of the saved drawing with it).
    std::string text = Database::createDefault()->writeDxfText();
    const std::size_t entries = text.find("\n  3\nModel\n");
    ASSERT_NE(entries, std::string::npos);
    // The ACAD_LAYOUT dictionary is found backwards from its entry Model: the nearest DICTIONARY
    // before it is the one that holds it.
    const std::size_t kind = text.rfind("\nDICTIONARY\n", entries);
    const std::size_t marker = text.find("\nAcDbDictionary\n", kind);
    ASSERT_LT(marker, entries);
    // The marker is replaced before the kind, as it stands further back; the other way round, the
    // shorter word XRECORD would have moved it. 16 and 12 are the lengths of the words with their
    // two line feeds.
    text.replace(marker, 16, "\nAcDbXrecord\n");
    text.replace(kind, 12, "\nXRECORD\n");
    auto db = Read(text);
    ASSERT_TRUE(db);
    std::vector<std::string> report;
    for (const Repair& r : db->repairs()) report.push_back(r.describe());
    // One repair and no more: the layouts the xrecord owns are found, so none is made for model or
    // paper space.
    EXPECT_EQ(report, std::vector<std::string>{HandleToText(db->namedObjectsDictionaryId().handle()) +
                                               " DICTIONARY: Eintrag \"ACAD_LAYOUT\" fehlte, angelegt"});
    const std::string written = db->writeDxfText();
    // Counted in the text by their kind, so it does not matter which object holds them.
    std::size_t layouts = 0;
    for (std::size_t at = written.find("\n  0\nLAYOUT\n"); at != std::string::npos;
         at = written.find("\n  0\nLAYOUT\n", at + 1))
        ++layouts;
    EXPECT_EQ(layouts, 2u) << "the layouts of model and paper space, none made";
    ExpectSavingIsAFixedPoint(*db);
}

TEST(DxfRead, RepairSummaryCountsByWhatWasDone) {
    auto db = Read(DrawingWith("0 LAYER\n5 10\n2 0\n0 LAYER\n5 11\n2 0\n",
                               "0 LINE\n5 20\n8 0\n6 STRICH\n0 LINE\n5 21\n8 0\n6 STRICH\n"));
    ASSERT_TRUE(db);
    // The second layer 0 is renamed and both lines lose the missing linetype: two replaced and one
    // renamed make three places.
    EXPECT_EQ(RepairSummary(db->repairs(), "plan.dxf"),
              "plan.dxf: beim Lesen repariert: 3 Stellen (2 ersetzt, 1 umbenannt)");
    // The report begins with the summary and lists the repairs below it, one a line and two blanks
    // in.
    EXPECT_EQ(RepairReportText(db->repairs(), "plan.dxf"),
              "plan.dxf: beim Lesen repariert: 3 Stellen (2 ersetzt, 1 umbenannt)\n"
              "  11 LAYER: Name \"0\" doppelt, umbenannt in \"0$1\"\n"
              "  20 LINE: Linientyp \"STRICH\" fehlt, durch VonLayer ersetzt\n"
              "  21 LINE: Linientyp \"STRICH\" fehlt, durch VonLayer ersetzt\n");
    EXPECT_EQ(RepairSummary({}, "plan.dxf"), "plan.dxf: beim Lesen nichts repariert");
    // One place takes the singular, "Stelle" and not "Stellen".
    EXPECT_EQ(CountRepairs({{Repair::Action::Added, 1, "LAYER", "x"}}), "1 Stelle (1 ergänzt)");
}

TEST(Database, AuditFindsWhatSavingWouldReplace) {
    // Erased records that entities still use: saving writes something else
    // in their place, which an audit says beforehand.
    auto db = Database::createDefault();
    const ObjectId layer = db->layers().add(std::make_unique<LayerRecord>("Weg"));
    ASSERT_TRUE(db->loadLinetype(DefaultLinetypeFile(), "DASHED"));
    auto line = std::make_unique<Line>();
    line->setLayer(layer);
    line->setLinetype(db->linetypes().lookup("DASHED"));
    const ObjectId lineId = db->modelSpace().append(std::move(line));
    const ObjectId block = db->blocks().add(std::make_unique<BlockRecord>("Marke"));
    db->modelSpace().append(std::make_unique<BlockReference>(Point3d(), block));
    // Empty while the records stand, so what is found below comes from the erasing alone.
    EXPECT_TRUE(db->audit().empty());
    // The line and the reference keep the ids they were given; from here on those lead to erased
    // records.
    db->get<LayerRecord>(layer)->erase();
    db->linetypes().find("DASHED")->erase();
    db->get<BlockRecord>(block)->erase();
    const std::string lineHandle = HandleToText(lineId.handle());
    std::vector<std::string> report;
    for (const Repair& r : db->audit()) report.push_back(r.describe());
    // The audit names the handle that the new block record would get, which is the next free one.
    // The seed is asked for after the audit and still equals it, so the audit itself has taken no
    // handle.
    const std::uint64_t seed = db->handseed();
    EXPECT_EQ(report, (std::vector<std::string>{
                          lineHandle + " LINE: Layer gelöscht, durch \"0\" ersetzt",
                          lineHandle + " LINE: Linientyp gelöscht, durch VonLayer ersetzt",
                          HandleToText(seed) + " BLOCK_RECORD: Block \"Marke\" fehlte, leer angelegt",
                      }));
}

TEST(DxfRead, ApplicationsOfExtendedDataGetTheirRecords) {
    // The file's APPID table lacks "FREMD"; extended data set later names "NEU".
    std::string text = kModernFile;
    const std::string line = "1001\nCHVT\n1070\n3\n";
    ASSERT_NE(text.find(line), std::string::npos);
    // Changes the application named by the line, the second entity, while the circle keeps CHVT,
    // which the table has.
    text.replace(text.find(line), line.size(), "1001\nFREMD\n1070\n3\n");
    auto db = Read(text);
    ASSERT_TRUE(db);
    EXPECT_TRUE(db->appIds().has("FREMD"));
    EXPECT_TRUE(db->appIds().has("CHVT"));
    Entity* entity = db->modelSpace().entities().at(1);
    entity->setExtendedData({{1001, "NEU"}, {1000, "x"}});
    EXPECT_TRUE(db->appIds().has("NEU"));
    auto appended = std::make_unique<Line>();
    appended->setExtendedData({{1001, "SPAETER"}, {1070, "1"}});
    // A line that is in no drawing yet has no table to enter its application in; appending does
    // it.
    EXPECT_FALSE(db->appIds().has("SPAETER"));
    db->modelSpace().append(std::move(appended));
    EXPECT_TRUE(db->appIds().has("SPAETER"));

    // A name with a control character: extended data keeps it as the file
    // has it, in caret notation once written, and the record found by it
    // holds it decoded, so that the drawing saved needs no record more.
    const std::string odd = std::string("A") + '\x01' + 'B';
    // The name above is joined from single characters because \x01B in one literal would be read
    // as one escape, the character 1B.
    auto read = Read(DrawingWith("0 LAYER\n5 10\n2 0\n", "0 LINE\n5 20\n8 0\n1001 " + odd + "\n1000 x\n"));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->appIds().has(odd));
    ExpectSavingIsAFixedPoint(*read);
    auto again = RoundTrip(*read);
    ASSERT_TRUE(again);
    // ^A stands for the control character in the record's name, so the record there is serves; the
    // count must not change when the drawing is saved and read.
    again->modelSpace().entities().front()->setExtendedData({{1001, "A^AB"}, {1000, "y"}});
    EXPECT_EQ(RoundTrip(*again)->appIds().records().size(), again->appIds().records().size());
}

TEST(DxfRead, R12WithoutHandlesGetsHandlesAndTables) {
    // Entities only, as small R12 writers make them, in code page 1252.
    const std::string text =
        Dxf({{0, "SECTION"},  {2, "HEADER"},  {9, "$ACADVER"},   {1, "AC1009"}, {0, "ENDSEC"}, {0, "SECTION"},
             {2, "ENTITIES"}, {0, "LINE"},    {8, "Gel\xE4nde"}, {62, "3"},     {10, "0"},     {20, "0"},
             {11, "5"},       {21, "5"},      {0, "TEXT"},       {8, "0"},      {10, "1"},     {20, "2"},
             {40, "2.5"},     {1, "H\xF6he"}, {0, "POLYLINE"},   {8, "0"},      {66, "1"},     {10, "0"},
             {20, "0"},       {30, "0"},      {0, "VERTEX"},     {8, "0"},      {10, "1"},     {20, "1"},
             {30, "0"},       {0, "VERTEX"},  {8, "0"},          {10, "2"},     {20, "1"},     {30, "0"},
             {0, "SEQEND"},   {8, "0"},       {0, "ENDSEC"},     {0, "EOF"}});
    // The byte E4 followed by n is no UTF-8, which makes the whole file code page 1252, where it
    // is ä.
    auto db = Read(text);
    ASSERT_TRUE(db);
    const std::vector<Entity*> entities = db->modelSpace().entities();
    // Three and not six: the two VERTEX and the SEQEND belong to the POLYLINE.
    ASSERT_EQ(entities.size(), 3u);
    std::vector<std::uint64_t> handles;
    for (const Entity* e : entities) handles.push_back(e->handle());
    EXPECT_TRUE(std::all_of(handles.begin(), handles.end(), [](std::uint64_t h) { return h != 0; }));
    // Sorted first, because std::unique finds equal handles where they stand side by side.
    std::sort(handles.begin(), handles.end());
    EXPECT_EQ(std::unique(handles.begin(), handles.end()), handles.end());
    // A layer named only by an entity is made; 8-bit text is decoded.
    const auto* layer = db->get<LayerRecord>(entities[0]->layerId());
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->name(), "Gelände");
    EXPECT_EQ(dynamic_cast<const Text*>(entities[1])->textString(), "Höhe");
    EXPECT_TRUE(db->textStyles().has("Standard"));

    // The same with Windows line ends, padded group codes and a byte order mark.
    std::string windows = "\xEF\xBB\xBF";
    // Each line feed gets a carriage return. The umlauts stay single bytes of code page 1252
    // behind the UTF-8 mark, so the mark alone must not decide the decoding.
    for (char c : text) windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
    auto fromWindows = Read(windows);
    ASSERT_TRUE(fromWindows);
    ASSERT_EQ(fromWindows->modelSpace().entities().size(), 3u);
    EXPECT_EQ(dynamic_cast<const Text*>(fromWindows->modelSpace().entities()[1])->textString(), "Höhe");

    // Read without handles, the drawing is now written in the modern form, in which the polyline
    // and its SEQEND have handles as well.
    auto back = RoundTrip(*db);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->modelSpace().entities().size(), 3u);
    EXPECT_EQ(back->modelSpace().entities()[2]->dxfName(), "POLYLINE");
    const std::string written = back->writeDxfText();
    // Kinds not modelled get the subclass markers a modern file needs.
    EXPECT_NE(written.find("POLYLINE\n  5\n"), std::string::npos);
    // 66, the sign that parts follow, is kept, and the subclass markers stand before the groups
    // they introduce.
    EXPECT_NE(written.find("100\nAcDbEntity\n  8\n0\n100\nAcDb2dPolyline\n 66\n1\n"), std::string::npos);
    EXPECT_NE(written.find("100\nAcDbVertex\n100\nAcDb2dVertex\n 10\n1\n"), std::string::npos);
    EXPECT_NE(written.find("SEQEND\n  5\n"), std::string::npos);
}

TEST(DxfRead, ATableWithoutAHandleGetsOneHandleOnly) {
    // It got two, one after the other; the first stayed in the index, so a
    // dictionary entry of that handle found the table while reading, and
    // the drawing saved lacked it.
    auto db = Read(DxfLines(R"(
        0 SECTION
        2 HEADER
        9 $ACADVER
        1 AC1015
        0 ENDSEC
        0 SECTION
        2 TABLES
        0 TABLE
        2 LAYER
        0 LAYER
        5 10
        2 0
        0 ENDTAB
        0 ENDSEC
        0 EOF
    )"));
    ASSERT_TRUE(db);
    const DbObject& table = db->layers();
    // Asked first, as the loop starts at 1 and would not notice a table with the handle 0.
    ASSERT_NE(table.handle(), 0u);
    std::vector<std::uint64_t> handles;
    // Goes through the handles below the seed and collects those that lead to the layer table; a
    // leftover entry in the index would make it two.
    for (std::uint64_t h = 1; h < db->handseed(); ++h)
        if (db->get(ObjectId(db.get(), h)) == &table) handles.push_back(h);
    EXPECT_EQ(handles, std::vector<std::uint64_t>{table.handle()});

    // A table the file has twice is one table under the handle of the first.
    auto twice = Read(DxfLines(R"(
        0 SECTION
        2 TABLES
        0 TABLE
        2 LTYPE
        5 5
        0 ENDTAB
        0 TABLE
        2 LTYPE
        5 5
        0 LTYPE
        5 14
        2 Strich
        0 ENDTAB
        0 ENDSEC
        0 EOF
    )"));
    ASSERT_TRUE(twice);
    // Both TABLE groups have the handle 5. The second adds its records, here Strich, to the table
    // there is, and its handle is no clash.
    EXPECT_EQ(twice->linetypes().handle(), 5u);
    for (const Repair& r : twice->repairs())
        EXPECT_NE(r.action, Repair::Action::Renumbered) << "taken for a handle taken twice: " << r.describe();
    EXPECT_TRUE(twice->linetypes().has("Strich"));
    ExpectSavingIsAFixedPoint(*twice);
}

TEST(DxfRead, ThicknessAndNormalOfLinesSolidsAndTextsAreKeptAsRead) {
    // Kept beside the entity only when given: each kind with both, a normal
    // given by its z alone, and none at all (nothing written then).
    const struct {
        const char* what;
        const char* entity;
        const char* written;  // "" when neither is written
    } cases[] = {
        {"a line with both", "0 LINE\n8 0\n39 2.5\n10 1\n20 2\n11 3\n21 4\n210 0.6\n220 0\n230 0.8",
         " 39\n2.5\n 10\n1.0\n 20\n2.0\n 30\n0.0\n 11\n3.0\n 21\n4.0\n 31\n0.0\n210\n0.6\n220\n0.0\n230\n0.8\n"},
        {"a line with its normal's z only", "0 LINE\n8 0\n10 1\n20 2\n11 3\n21 4\n230 -1",
         "210\n0.0\n220\n0.0\n230\n-1.0\n"},
        {"a line with neither", "0 LINE\n8 0\n10 1\n20 2\n11 3\n21 4", ""},
        {"a solid with both",
         "0 SOLID\n8 0\n39 -1.25\n10 0\n20 0\n11 1\n21 0\n12 0\n22 1\n13 1\n23 1\n210 1\n220 0\n230 0", " 39\n-1.25\n"},
        {"a solid's normal", "0 SOLID\n8 0\n10 0\n20 0\n11 1\n21 0\n12 0\n22 1\n13 1\n23 1\n210 1\n220 0\n230 0",
         "210\n1.0\n220\n0.0\n230\n0.0\n"},
        {"a text with both", "0 TEXT\n8 0\n39 0.5\n10 1\n20 1\n40 2.5\n1 Sohle\n210 0\n220 -1\n230 0", " 39\n0.5\n"},
        {"a text's normal", "0 TEXT\n8 0\n10 1\n20 1\n40 2.5\n1 Sohle\n210 0\n220 -1\n230 0",
         "210\n0.0\n220\n-1.0\n230\n0.0\n"},
        {"a text with neither", "0 TEXT\n8 0\n10 1\n20 1\n40 2.5\n1 Sohle", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The entity goes into the smallest file that can hold it, without header or tables; what
        // that leaves out is filled in on reading.
        auto db = Read(DxfLines("0 SECTION\n2 ENTITIES\n" + std::string(c.entity) + "\n0 ENDSEC\n0 EOF\n"));
        ASSERT_TRUE(db);
        const std::string written = db->writeDxfText();
        if (*c.written) {
            EXPECT_NE(written.find(c.written), std::string::npos) << written;
        } else {
            // The search starts at the entities, so a 39 or 210 further up in the file does not
            // count.
            const std::size_t entities = written.find("ENTITIES\n");
            ASSERT_NE(entities, std::string::npos);
            EXPECT_EQ(written.find("\n 39\n", entities), std::string::npos) << written;
            EXPECT_EQ(written.find("\n210\n", entities), std::string::npos) << written;
        }
        ExpectSavingIsAFixedPoint(*db);
    }

    // A copy has them, a turn moves the normal, and turning back gives the z
    // axis again: written as no normal at all.
    auto db =
        Read(DxfLines("0 SECTION\n2 ENTITIES\n0 LINE\n8 0\n39 2.5\n10 1\n20 2\n11 3\n21 4\n230 -1\n0 ENDSEC\n0 EOF\n"));
    ASSERT_TRUE(db);
    ASSERT_EQ(db->modelSpace().entities().size(), 1u);
    auto* line = dynamic_cast<Line*>(db->modelSpace().entities().front());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->thickness(), 2.5);
    // The file gives the normal's z alone; x and y are then 0.
    EXPECT_EQ(line->normal(), Vector3d(0, 0, -1));
    const auto copy = line->clone();
    EXPECT_EQ(static_cast<const Line&>(*copy).thickness(), 2.5);
    EXPECT_EQ(static_cast<const Line&>(*copy).normal(), Vector3d(0, 0, -1));
    // Mirroring in the plane through the origin with the normal z turns (0, 0, -1) into (0, 0, 1),
    // the default direction.
    ASSERT_TRUE(line->transformBy(Matrix3d::mirroring(Point3d(), Vector3d::kZAxis())));
    EXPECT_EQ(line->normal(), Vector3d(0, 0, 1));
    // The copy was made before and has values of its own, so it still points down.
    EXPECT_EQ(static_cast<const Line&>(*copy).normal(), Vector3d(0, 0, -1));
    const std::string written = db->writeDxfText();
    EXPECT_EQ(written.find("\n210\n", written.find("ENTITIES\n")), std::string::npos) << written;
    EXPECT_NE(written.find(" 39\n2.5\n"), std::string::npos) << written;

    // A line made in code with neither given: its thickness reads as 0 and its normal as the z
    // axis.
    Line plain(Point3d(0, 0, 0), Point3d(1, 0, 0));
    EXPECT_EQ(plain.thickness(), 0.0);
    EXPECT_EQ(plain.normal(), Vector3d::kZAxis());
    // A quarter turn about x takes z to -y, so a normal that was never set is turned as well.
    ASSERT_TRUE(plain.transformBy(Matrix3d::rotation(M_PI / 2, Vector3d::kXAxis())));
    EXPECT_NEAR(plain.normal().y, -1.0, 1e-12);
    EXPECT_NEAR(plain.normal().z, 0.0, 1e-12);
}

TEST(DxfRead, EntitiesOfPaperSpaceGoThereBeforeItIsDefined) {
    // An R12 file without blocks: the line and circle marked as paper space
    // went to model space (the circle kept its mark, so the drawing saved
    // put it into paper space when read again).
    auto db = Read(DxfLines(R"(
        0 SECTION
        2 ENTITIES
        0 LINE
        8 0
        67 1
        0 CIRCLE
        8 0
        67 1
        40 1
        0 LINE
        8 0
        0 ENDSEC
        0 EOF
    )"));
    ASSERT_TRUE(db);
    ASSERT_NE(db->blocks().find("*Paper_Space"), nullptr);
    // Group 67 with 1 sends the first line and the circle there; the second line has no 67 and
    // stays in model space.
    EXPECT_EQ(db->blocks().find("*Paper_Space")->entities().size(), 2u);
    EXPECT_EQ(db->modelSpace().entities().size(), 1u);
    ExpectSavingIsAFixedPoint(*db);
}

TEST(DxfRead, EntitiesBeforeTheBlocksGoToTheOneModelSpace) {
    // Model space made for the entities is the block that a BLOCK of it
    // further on defines: one record of the name, the line in it, and the
    // drawing saved reads without a repair (there were two of the name).
    auto db = Read(DxfLines(R"(
        0 SECTION
        2 ENTITIES
        0 LINE
        8 0
        0 ENDSEC
        0 SECTION
        2 BLOCKS
        0 BLOCK
        2 *Model_Space
        0 ENDBLK
        0 ENDSEC
        0 EOF
    )"));
    ASSERT_TRUE(db);
    EXPECT_TRUE(db->repairs().empty()) << db->repairs().front().describe();
    // Two names, in this order: a second *Model_Space would show as an extra name or as one with
    // $1 at the end.
    std::vector<std::string> names;
    for (const BlockRecord* block : db->blocks().records()) names.push_back(block->name());
    EXPECT_EQ(names, (std::vector<std::string>{"*Model_Space", "*Paper_Space"}));
    EXPECT_EQ(db->modelSpace().entities().size(), 1u);
    ExpectSavingIsAFixedPoint(*db);
}

// What follows an entity as its part (ATTRIB and SEQEND an INSERT, VERTEX and
// SEQEND a POLYLINE) is taken as its part; after anything else it is an
// entity of its own, in the order of the file. An ATTRIB after a
// DICTIONARYVAR among the entities was taken as its part, and its owner
// changed from one save to the next (found by fuzzing).
TEST(DxfRead, FollowersArePartsOnlyOfAKindThatHasThem) {
    const std::string zero = "0 LAYER\n5 10\n2 0\n6 Continuous\n";
    const std::string attrib = "0 ATTRIB\n8 0\n100 AcDbText\n10 0\n20 0\n40 1\n1 a\n100 AcDbAttribute\n2 T\n70 0\n";
    const std::string vertex = "0 VERTEX\n8 0\n100 AcDbVertex\n100 AcDb2dVertex\n10 0\n20 0\n70 0\n";
    const std::string seqend = "0 SEQEND\n8 0\n";
    // The reference names *Model_Space because that block exists without being defined in the
    // text; with an undefined one the list of repairs would not be empty.
    const std::string insert = "0 INSERT\n8 0\n100 AcDbBlockReference\n66 1\n2 *Model_Space\n10 0\n20 0\n";
    const std::string polyline = "0 POLYLINE\n8 0\n100 AcDb2dPolyline\n66 1\n10 0\n20 0\n70 0\n";
    const struct {
        const char* name;
        std::string entities;
        std::vector<std::string> read;  // kind, and the kinds of its parts
    } cases[] = {
        {"attributes of a reference", insert + attrib + attrib + seqend, {"INSERT ATTRIB ATTRIB SEQEND"}},
        {"vertices of a polyline", polyline + vertex + vertex + seqend, {"POLYLINE VERTEX VERTEX SEQEND"}},
        {"objects among the entities",
         "0 XRECORD\n100 AcDbXrecord\n280 1\n1 x\n0 DICTIONARYVAR\n100 DictionaryVariables\n280 0\n1 v\n" + attrib +
             seqend,
         {"XRECORD", "DICTIONARYVAR", "ATTRIB", "SEQEND"}},
        {"a line", "0 LINE\n8 0\n" + vertex + seqend, {"LINE", "VERTEX", "SEQEND"}},
        {"parts of the other kind",
         insert + vertex + seqend + polyline + attrib + seqend,
         {"INSERT", "VERTEX", "SEQEND", "POLYLINE", "ATTRIB", "SEQEND"}},
        {"the first entities", attrib + seqend + "0 LINE\n8 0\n", {"ATTRIB", "SEQEND", "LINE"}},
    };
    // Gives one string for each entity, its kind and then the kinds of its parts, such as "INSERT
    // ATTRIB SEQEND". On the way it checks the owners: an entity belongs to its block, a part to
    // its entity and not to the block.
    const auto kinds = [](const BlockRecord& block) {
        std::vector<std::string> read;
        for (const Entity* entity : block.entities()) {
            std::string kind(entity->dxfName());
            EXPECT_EQ(entity->ownerId(), block.id()) << kind;
            for (const Entity* part : entity->subEntities()) {
                kind.append(1, ' ').append(part->dxfName());
                EXPECT_EQ(part->ownerId(), entity->id()) << kind;
            }
            read.push_back(std::move(kind));
        }
        return read;
    };
    // Each list is read twice from one text, as entities of model space and as the content of a
    // block, since the two stand in different sections and have to give the same parts.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In the entities, and in a block.
        const std::string block = "0 BLOCK\n2 Teil\n10 0\n20 0\n" + c.entities + "0 ENDBLK\n";
        std::string text = DrawingWith(zero, c.entities);
        // Takes the EOF off again, so that a section with the block can follow. The text ends in
        // exactly these 6 characters.
        text.resize(text.size() - std::strlen("0\nEOF\n"));
        auto db = Read(text + DxfLines("0 SECTION\n2 BLOCKS\n" + block + "0 ENDSEC\n0 EOF\n"));
        ASSERT_TRUE(db);
        EXPECT_TRUE(db->repairs().empty()) << db->repairs().front().describe();
        EXPECT_EQ(kinds(db->modelSpace()), c.read);
        ASSERT_NE(db->blocks().find("Teil"), nullptr);
        EXPECT_EQ(kinds(*db->blocks().find("Teil")), c.read);
        ExpectSavingIsAFixedPoint(*db);
        auto back = RoundTrip(*db);
        ASSERT_TRUE(back);
        // The same after saving, where the order of the entities written decides anew what is a
        // part.
        EXPECT_EQ(kinds(back->modelSpace()), c.read);
        EXPECT_EQ(kinds(*back->blocks().find("Teil")), c.read);
    }

    // A follower of its own that is saved right after an entity taking it
    // (of another section, or of the other space: ENTITIES holds model
    // space, then paper space) is made its part when read, as it is when
    // the drawing saved is read again.
    const std::string attrib21 = "0 ATTRIB\n5 21\n" + attrib.substr(9);
    const std::string seqend22 = "0 SEQEND\n5 22\n8 0\n";
    // The first 9 characters are the group 0 with its line end, "0 INSERT" here and "0 ATTRIB"
    // above. They are replaced by the same group with a handle behind it, because the reports
    // below name these handles.
    const std::string insert20 = "0 INSERT\n5 20\n" + insert.substr(9);
    // In the third case the file has the ATTRIB first and the INSERT last. Saved, model space
    // comes before paper space, which puts the ATTRIB straight behind the INSERT; so it is made
    // its part at once, and the LINE is left alone in paper space.
    const struct {
        const char* name;
        std::string entities;
        std::vector<std::string> report, model, paper;
    } saved[] = {
        {"a reference at the end of a section",
         insert20 + "0 ENDSEC\n0 SECTION\n2 ENTITIES\n" + attrib21 + seqend22,
         {"21 ATTRIB: steht gespeichert hinter INSERT 20, als dessen Teil übernommen",
          "22 SEQEND: steht gespeichert hinter INSERT 20, als dessen Teil übernommen"},
         {"INSERT ATTRIB SEQEND"},
         {}},
        {"an entity of paper space between",
         insert20 + "0 LINE\n5 23\n8 0\n67 1\n" + attrib21 + seqend22,
         {"21 ATTRIB: steht gespeichert hinter INSERT 20, als dessen Teil übernommen",
          "22 SEQEND: steht gespeichert hinter INSERT 20, als dessen Teil übernommen"},
         {"INSERT ATTRIB SEQEND"},
         {"LINE"}},
        {"the first of paper space after the last of model space",
         "0 ATTRIB\n5 21\n67 1\n" + attrib.substr(9) + "0 LINE\n5 23\n8 0\n67 1\n" + insert20,
         {"21 ATTRIB: steht gespeichert hinter INSERT 20, als dessen Teil übernommen"},
         {"INSERT ATTRIB"},
         {"LINE"}},
        {"a follower that no saved entity before it takes",
         "0 LINE\n5 23\n8 0\n0 ENDSEC\n0 SECTION\n2 ENTITIES\n" + attrib21,
         {},
         {"LINE", "ATTRIB"},
         {}},
    };
    for (const auto& c : saved) {
        SCOPED_TRACE(c.name);
        auto db = Read(DrawingWith(zero, c.entities));
        ASSERT_TRUE(db);
        std::vector<std::string> report;
        for (const Repair& r : db->repairs()) report.push_back(r.describe());
        EXPECT_EQ(report, c.report);
        EXPECT_EQ(kinds(db->modelSpace()), c.model);
        // Paper space is a block as well; it may be empty, as in the first case, but has to be
        // there.
        ASSERT_NE(db->blocks().find("*Paper_Space"), nullptr);
        EXPECT_EQ(kinds(*db->blocks().find("*Paper_Space")), c.paper);
        // Had the change waited for the next reading, the drawing read back would report a repair
        // here.
        ExpectSavingIsAFixedPoint(*db);
    }
}

TEST(DxfRead, RecordsOfATakenNameAreKeptUnderNamesOfTheirOwn) {
    // The first record of a name stands; each later one gets the next free
    // "NAME$n", also past a record that already bears such a name, and the
    // many of one name that broken writers leave are all kept.
    std::string text = Dxf({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "LAYER"}});
    // Names are compared without regard to case. x finds X taken and becomes x$1, which takes the
    // name X$1 from the third record; that becomes X$1$1. The last X tries X$1, which is taken,
    // and then X$2, which is free.
    for (const char* name : {"X", "x", "X$1", "X"})
        text += Dxf({{0, "LAYER"}, {2, name}, {70, "0"}, {62, "7"}, {6, "CONTINUOUS"}});
    for (int i = 0; i < 1000; ++i) text += Dxf({{0, "LAYER"}, {2, "Viele"}, {70, "0"}, {62, "7"}, {6, "CONTINUOUS"}});
    text += Dxf({{0, "ENDTAB"}, {0, "ENDSEC"}, {0, "EOF"}});
    auto db = Read(text);
    ASSERT_TRUE(db);
    std::vector<std::string> names;
    for (const LayerRecord* layer : db->layers().records()) names.push_back(layer->name());
    const std::vector<std::string> first = {"X", "x$1", "X$1$1", "X$2", "Viele", "Viele$1"};
    ASSERT_GE(names.size(), first.size() + 998);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 6), first);
    // Four records stand before the first Viele, which is at index 4, so Viele$n is at 4 + n:
    // index 6 + 997 = 1003 holds number 999.
    EXPECT_EQ(names[first.size() + 997], "Viele$999");
    EXPECT_TRUE(db->layers().has("0")) << "the standard layer is added after the records read";
}

TEST(DxfRead, NamesFindTheirRecordsIgnoringCaseAndAMissingOneIsMadeOnce) {
    // Layer "Wasser" is in the table; "Fehlt" and "Neu" are not; block "B"
    // holds a reference to "C", which is defined after it.
    const std::string text =
        Dxf({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"},      {2, "LAYER"},   {0, "LAYER"},    {2, "Wasser"},
             {70, "0"},      {62, "5"},     {6, "CONTINUOUS"}, {0, "ENDTAB"},  {0, "ENDSEC"},   {0, "SECTION"},
             {2, "BLOCKS"},  {0, "BLOCK"},  {8, "0"},          {2, "B"},       {70, "0"},       {10, "0"},
             {20, "0"},      {0, "INSERT"}, {8, "fehlt"},      {2, "c"},       {10, "0"},       {20, "0"},
             {0, "ENDBLK"},  {0, "BLOCK"},  {8, "0"},          {2, "C"},       {70, "0"},       {10, "0"},
             {20, "0"},      {0, "ENDBLK"}, {0, "ENDSEC"},     {0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"},
             {8, "WASSER"},  {2, "b"},      {10, "0"},         {20, "0"},      {0, "INSERT"},   {8, "Fehlt"},
             {2, "B"},       {10, "0"},     {20, "0"},         {0, "INSERT"},  {8, "FEHLT"},    {2, "Neu"},
             {10, "0"},      {20, "0"},     {0, "INSERT"},     {8, "wasser"},  {2, "NEU"},      {10, "0"},
             {20, "0"},      {0, "ENDSEC"}, {0, "EOF"}});
    auto db = Read(text);
    ASSERT_TRUE(db);
    // Four references, each with a layer and a block named in some spelling: WASSER and b, Fehlt
    // and B, FEHLT and Neu, wasser and NEU.
    const std::vector<Entity*> entities = db->modelSpace().entities();
    ASSERT_EQ(entities.size(), 4u);
    auto layerOf = [&](const Entity* e) { return db->get<LayerRecord>(e->layerId())->name(); };
    auto blockOf = [&](const Entity* e) {
        return db->get<BlockRecord>(static_cast<const BlockReference*>(e)->blockId())->name();
    };
    EXPECT_EQ(layerOf(entities[0]), "Wasser");
    EXPECT_EQ(layerOf(entities[3]), "Wasser");
    // The spelling fehlt appears first, in block B, as BLOCKS stands before ENTITIES in this file.
    EXPECT_EQ(layerOf(entities[1]), "fehlt") << "made under the name that came first";
    EXPECT_EQ(entities[2]->layerId(), entities[1]->layerId());
    EXPECT_EQ(blockOf(entities[0]), "B");
    EXPECT_EQ(blockOf(entities[2]), "Neu");
    // Neu is defined nowhere: the first reference makes the block, and the second, as NEU, finds
    // it.
    EXPECT_EQ(static_cast<const BlockReference*>(entities[3])->blockId(),
              static_cast<const BlockReference*>(entities[2])->blockId());
    const BlockRecord* b = db->blocks().find("B");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->entities().size(), 1u);
    // B refers to c before C is defined; the reference must end at the definition and not at an
    // empty block made in between.
    EXPECT_EQ(db->get<BlockRecord>(static_cast<const BlockReference*>(b->entities()[0])->blockId()),
              db->blocks().find("C"));
    // Counts the three spellings that occur in the file; together they may give one layer.
    std::size_t fehlt = 0;
    for (const LayerRecord* layer : db->layers().records())
        fehlt += layer->name() == "fehlt" || layer->name() == "Fehlt" || layer->name() == "FEHLT";
    EXPECT_EQ(fehlt, 1u);
}

TEST(DxfRead, AHandleHighUpStillLeavesRoomForNewObjects) {
    // Near the largest handle a file may hold (0xFFFFFFFF00000000): the
    // objects added on reading get handles above it, each once.
    auto db = Read(Dxf({{0, "SECTION"},
                        {2, "ENTITIES"},
                        {0, "LINE"},
                        {5, "FFFFFFFEFFFFF000"},
                        {8, "0"},
                        {10, "0"},
                        {20, "0"},
                        {11, "1"},
                        {21, "1"},
                        {0, "LINE"},
                        {8, "0"},
                        {10, "0"},
                        {20, "0"},
                        {11, "1"},
                        {21, "1"},
                        {0, "ENDSEC"},
                        {0, "EOF"}}));
    ASSERT_TRUE(db);
    ASSERT_EQ(db->modelSpace().entities().size(), 2u);
    // This handle is 4096 below the largest allowed. It is kept as it is, and the second line,
    // which has none, gets one above it.
    EXPECT_EQ(db->modelSpace().entities()[0]->handle(), 0xFFFFFFFEFFFFF000u);
    EXPECT_GT(db->modelSpace().entities()[1]->handle(), 0xFFFFFFFEFFFFF000u);
    auto back = RoundTrip(*db);  // every handle once, all below $HANDSEED
    ASSERT_TRUE(back);
}

// A text and where its reading has to fail. line counts from 1, and message is a part of what is
// said, not the whole. A number that cannot be read is reported at its own line, an unknown table
// or a block left open at the line of a group code.
struct MalformedCase {
    const char* name;
    std::string text;
    int line;
    const char* message;
};

std::vector<MalformedCase> MalformedCases() {
    const std::string head = Dxf({{0, "SECTION"}, {2, "ENTITIES"}});
    const std::string block = Dxf({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B"}, {10, "0"}, {20, "0"}});
    const std::string objects = Dxf({{0, "SECTION"}, {2, "OBJECTS"}});
    const std::vector<MalformedCase> cases = {
        {"group code not a number", head + "x0\nLINE\n", 5, "Gruppencode (eine ganze Zahl) erwartet, gefunden \"x0\""},
        {"value missing at the end", head + "0\nLINE\n8\n", 8, "unerwartetes Dateiende: der Wert der Gruppe 8 fehlt"},
        {"real not a number", head + "0\nLINE\n8\n0\n10\n1,5\n", 10,
         "Gruppe 10: reelle Zahl erwartet, gefunden \"1,5\""},
        {"real beyond the range", head + "0\nLINE\n10\n1e999\n", 8,
         "Gruppe 10: die Zahl \"1e999\" liegt außerhalb des Zahlenbereichs"},
        {"not a number", head + "0\nLINE\n10\nnan\n", 8, "Gruppe 10: reelle Zahl erwartet, gefunden \"nan\""},
        {"infinity", head + "0\nLINE\n11\n-inf\n", 8, "Gruppe 11: reelle Zahl erwartet, gefunden \"-inf\""},
        {"infinity spelt out", Dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$LTSCALE"}, {40, "Infinity"}}), 8,
         "Gruppe 40: reelle Zahl erwartet, gefunden \"Infinity\""},
        {"not a number in an xrecord", objects + "0\nXRECORD\n100\nAcDbXrecord\n40\nNaN\n", 10, "reelle Zahl erwartet"},
        {"integer not a number", head + "0\nLINE\n62\nred\n", 8, "Gruppe 62: ganze Zahl erwartet, gefunden \"red\""},
        {"integer beyond the range", head + "0\nLINE\n62\n99999999999999999999\n", 8,
         "liegt außerhalb des Zahlenbereichs"},
        {"a huge value is cut and its length said", head + "0\nLINE\n10\n" + std::string(50000, '7') + "x\n", 8,
         "gefunden \"7777777777777777777777777777777777777777...\" (50001 Zeichen)"},
        {"control characters are not echoed raw", head + "0\nLINE\n10\n1\x1b[2J\n", 8, "gefunden \"1^[[2J\""},
        {"section not closed", head + "0\nLINE\n8\n0\n", 9, "unerwartetes Dateiende, erwartet: ein Objekt oder ENDSEC"},
        {"section not closed by EOF", head + "0\nLINE\n8\n0\n0\nEOF\n", 9,
         "der Abschnitt ENTITIES wird nicht mit ENDSEC geschlossen"},
        {"no section", Dxf({{0, "LINE"}}), 1, "Gruppe 0 \"SECTION\" erwartet, gefunden Gruppe 0 \"LINE\""},
        {"block not closed", block + Dxf({{0, "ENDSEC"}}), 13, "der Block \"B\" wird nicht mit ENDBLK geschlossen"},
        {"a section begun inside a block", block + Dxf({{0, "SECTION"}, {2, "ENTITIES"}}), 13,
         "der Block \"B\" wird nicht mit ENDBLK geschlossen"},
        {"application group not closed", head + "0\nLINE\n5\n1A\n102\n{ACAD_REACTORS\n330\n1\n0\nENDSEC\n", 9,
         "die Anwendungsgruppe \"{ACAD_REACTORS\" wird nicht mit 102 \"}\" geschlossen"},
        {"bad handle", head + "0\nLINE\n5\nXYZ\n", 8, "Gruppe 5: hexadezimales Handle erwartet, gefunden \"XYZ\""},
        {"handle without room above it", head + "0\nLINE\n5\nFFFFFFFFFFFFFFFE\n", 8,
         "es lässt keinen Platz für die Handles neuer Objekte"},
        {"seed without room above it", Dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$HANDSEED"}, {5, "FFFFFFFF00000001"}}),
         8, "ist zu groß"},
        {"vertex y before x", head + "0\nLWPOLYLINE\n20\n1.0\n", 7,
         "Gruppe 20 eines Polylinienscheitelpunkts ohne seine Gruppe 10"},
        {"text where an xrecord without its marker holds a number", objects + "0\nXRECORD\n5\n20\n1071\nabc\n", 10,
         "Gruppe 1071: ganze Zahl erwartet, gefunden \"abc\""},
        {"unknown table", Dxf({{0, "SECTION"}, {2, "TABLES"}, {0, "TABLE"}, {2, "FARBEN"}}), 7,
         "unbekannte Tabelle \"FARBEN\""},
        {"not UTF-8 in a drawing of 2007 or later",
         Dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, "AC1021"}, {9, "$PROJECTNAME"}, {1, "Gel\xE4nde"}}),
         12, "kein gültiges UTF-8, wie es eine Zeichnung der Version AC1021 sein muss"},
        {"binary", std::string("AutoCAD Binary DXF\r\n\x1a") + std::string(8, '\0'), 1,
         "binäres DXF wird nicht unterstützt"},
    };
    return cases;
}

TEST(DxfRead, MalformedFilesGiveFileLineAndWhatWasExpected) {
    for (const MalformedCase& c : MalformedCases()) {
        auto result = Database::readDxfText(c.text, "kaputt.dxf");
        // Asserted because error() is asked for from here on.
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.error().file, "kaputt.dxf") << c.name;
        EXPECT_EQ(result.error().line, c.line) << c.name << ": " << result.error().describe();
        EXPECT_NE(result.error().message.find(c.message), std::string::npos)
            << c.name << ": " << result.error().describe();
        // The description starts with the file name and a colon; rfind with position 0 looks at
        // the start alone.
        EXPECT_EQ(result.error().describe().rfind("kaputt.dxf:", 0), 0u) << c.name;
    }
}

TEST(DxfRead, CutAnywhereGivesAnErrorOrADrawingNeverACrash) {
    // Read and written once before the cutting, so that the text cut has the writer's full form
    // and not just the groups of the fixture.
    auto db = Read(kModernFile);
    ASSERT_TRUE(db);
    const std::string text = db->writeDxfText();
    // Cut after every line but the last, also between two sections.
    std::size_t lines = 0;
    // The loop stops before the last line feed, as the text up to there is the whole drawing. That
    // one is read at the end, to show that it is the cutting which makes the others fail.
    for (std::size_t at = text.find('\n'); at + 1 < text.size(); at = text.find('\n', at + 1)) {
        ++lines;
        // A view of the text, so the many cuts copy nothing here.
        auto result = Database::readDxfText(std::string_view(text).substr(0, at + 1), "cut.dxf");
        ASSERT_FALSE(result.ok()) << "cut after line " << lines;
        EXPECT_GT(result.error().line, 0) << "cut after line " << lines;
        EXPECT_FALSE(result.error().message.empty()) << "cut after line " << lines;
    }
    EXPECT_GT(lines, 100u);
    EXPECT_TRUE(Database::readDxfText(text, "whole.dxf").ok());
}

// A file is read in pieces of a mebibyte: what it gives must be what its
// whole text gives, the drawing (as written again, with its repairs) or the
// error, wherever the pieces are cut (between the bytes of a character, in
// a group, in a line longer than a piece).
void ExpectFileReadsAsItsText(const std::filesystem::path& path, const std::string& text, const std::string& what) {
    {
        // The stream is closed at the end of this block, before the file is read; otherwise part
        // of the text could still be in its buffer.
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    // Read under the same path, because the file name is part of an error's description.
    auto whole = Database::readDxfText(text, path.string());
    auto file = Database::readDxf(path);
    // Should one succeed and the other fail, the message takes the description from the one that
    // failed.
    ASSERT_EQ(file.ok(), whole.ok()) << what << ": " << (file.ok() ? whole : file).error().describe();
    // Both failed: the descriptions have to agree, with line and message, and there is no drawing
    // to compare.
    if (!whole.ok()) {
        EXPECT_EQ(file.error().describe(), whole.error().describe()) << what;
        return;
    }
    // Compared without printing megabytes: where they part.
    const std::string a = file.value()->writeDxfText(), b = whole.value()->writeDxfText();
    // The form with both ends, since the two texts may differ in length.
    const auto parted = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    EXPECT_TRUE(a == b) << what << ": the texts written part at character " << (parted.first - a.begin());
    EXPECT_EQ(RepairReportText(file.value()->repairs(), "x"), RepairReportText(whole.value()->repairs(), "x")) << what;
}

// A header section of `bytes` bytes in all, its one variable's text padding
// what follows to where a piece ends.
std::string PaddingHeader(std::size_t bytes) {
    // Measures everything but the padding, with an empty value; the padding makes up the rest.
    // bytes must not be smaller than this frame, as the difference is unsigned and would wrap
    // round.
    const std::string frame = Dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$X"}, {1, ""}, {0, "ENDSEC"}});
    return Dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$X"}, {1, std::string(bytes - frame.size(), 'x')}, {0, "ENDSEC"}});
}

TEST(DxfFile, AFileReadInPiecesGivesWhatItsWholeTextGives) {
    testing_support::TempFolder folder;
    // The umlaut lets the comparison cover a file name beyond ASCII as well.
    const std::filesystem::path path = folder.path() / "Stücke.dxf";
    // Has to match the size of the pieces the reader takes, or the cases no longer straddle the
    // end of a piece and show nothing.
    constexpr std::size_t kPiece = 1u << 20;

    // Every malformed file, its groups across the end of the first piece.
    for (const MalformedCase& c : MalformedCases())
        for (const std::size_t before : {1, 7, 20, 45}) {
            // A binary file is known by its first bytes, which the padding would move away from
            // the start.
            if (c.text.rfind("AutoCAD Binary", 0) == 0) continue;
            // The malformed text begins 1, 7, 20 or 45 bytes before the end of the first piece, so
            // that the end falls at different places in it.
            const std::string text = PaddingHeader(kPiece - before) + c.text;
            ExpectFileReadsAsItsText(path, text, std::string(c.name) + ", cut " + std::to_string(before));
        }

    // A drawing of several pieces, dense with characters of two and three
    // bytes, shifted byte by byte against the ends of the pieces.
    auto db = Database::createDefault();
    for (int i = 0; i < 12000; ++i) {
        auto text = std::make_unique<Text>();
        text->setTextString("Gelände €" + std::to_string(i) + " äöü ß €€");
        text->setPosition(Point3d(i, -i * 0.25, 0));
        db->modelSpace().append(std::move(text));
        if (i % 7 == 0) db->modelSpace().append(std::make_unique<Line>(Point3d(i, 0, 0), Point3d(0, i, 0)));
    }
    // One value three pieces long, so at least two pieces hold nothing but a part of a single
    // line.
    db->namedObjectsDictionary().setAt("Lang",
                                       std::make_unique<Xrecord>(TypedValues{{1, std::string(3 * kPiece, 'L')}}));
    const std::string written = db->writeDxfText();
    // Guards the test itself: a smaller drawing would not reach over the ends of several pieces.
    ASSERT_GT(written.size(), 4 * kPiece);
    // The longest characters in it have three bytes, so shifts of 0, 1 and 2 move the end of a
    // piece through the places within such a character. The variable $Y is there with an empty
    // value at shift 0 too, so the texts differ by single bytes alone.
    for (const std::size_t shift : {0, 1, 2}) {
        std::string text = written;
        text.insert(text.find("  9\n$ACADVER"), Dxf({{9, "$Y"}, {1, std::string(shift, 'y')}}));
        ExpectFileReadsAsItsText(path, text, "drawing shifted by " + std::to_string(shift));
    }

    // Which code page: one byte that is no UTF-8 anywhere in a file before
    // 2007 makes all of it code page 1252, also after EOF; in a later file it
    // is an error of its line, even after a malformed group.
    const std::string umlaut =
        Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "TEXT"}, {8, "0"}, {1, "Gelände"}, {0, "ENDSEC"}});
    const auto version = [](const char* v) {
        return Dxf({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, v}, {0, "ENDSEC"}});
    };
    const std::string eof = Dxf({{0, "EOF"}});
    // The byte DF is ß in code page 1252. The literal is split behind it because the e that
    // follows is a hexadecimal digit and would be taken into the escape.
    const std::string late = Dxf({{0, "SECTION"},
                                  {2, "ENTITIES"},
                                  {0, "TEXT"},
                                  {8, "0"},
                                  {1,
                                   "Stra\xDF"
                                   "e"},
                                  {0, "ENDSEC"}});
    // A text whose byte `marker` ends the first piece.
    const auto across = [&](const std::string& before, const std::string& text, char marker) {
        // The parts add up to the size of a piece: what stands before, the padding, and text up to
        // and with the marker. The marker is found at its first occurrence, so it has to be a byte
        // that the ASCII groups around the value cannot hold.
        return before + PaddingHeader(kPiece - before.size() - text.find(marker) - 1) + text;
    };
    // A text entity with the value in question, closed by EOF, so that value is the one place for
    // an odd byte.
    const auto entity = [](const std::string& value) {
        return Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "TEXT"}, {8, "0"}, {1, value}, {0, "ENDSEC"}, {0, "EOF"}});
    };
    // AC1015 is older than 2007 and may turn out to be code page 1252, while AC1027 has to be
    // UTF-8; the same texts go through both.
    for (const char* v : {"AC1015", "AC1027"}) {
        // One after another: a whole euro sign, its first byte followed by x, its first two
        // followed by x, a whole ä, and the first byte of ä followed by the line end. At the end
        // of the piece they are all characters just begun; the next piece decides.
        for (const char* value : {"\xE2\x82\xAC", "\xE2x", "\xE2\x82x", "\xC3\xA4", "\xC3"})
            ExpectFileReadsAsItsText(path, across(version(v) + umlaut, entity(value), value[0]),
                                     std::string(v) + ", a character begun at the end of a piece");
        ExpectFileReadsAsItsText(path, across(version(v) + umlaut, entity("\xE2\x82\xAC"), '\x82'),
                                 std::string(v) + ", a character cut after its second byte");
        // The valid Gelände in umlaut comes a whole piece before the byte that settles the code
        // page. In the older version it has to be read as code page 1252 too, or file and text
        // would differ.
        const std::string start = version(v) + umlaut + PaddingHeader(kPiece);
        ExpectFileReadsAsItsText(path, start + late + eof, std::string(v) + ", a byte after the first piece");
        ExpectFileReadsAsItsText(path, start + eof + "\xE4\n", std::string(v) + ", a byte after EOF");
        ExpectFileReadsAsItsText(path, start + eof + "\xE2\x82", std::string(v) + ", a character cut by the end");
        ExpectFileReadsAsItsText(path, version(v) + umlaut + "x0\nLINE\n" + PaddingHeader(kPiece) + late + eof,
                                 std::string(v) + ", a malformed group before the byte");
    }
    ExpectFileReadsAsItsText(path, version("AC1027") + umlaut + eof, "valid UTF-8");
}

TEST(DxfFile, SaveReplacesTheFileWholeAndReportsFailures) {
    // A folder of its own under the build directory, cleared first, as a run that broke off may
    // have left files in it that would spoil the count below.
    const std::filesystem::path dir = std::filesystem::path(TIEFMARK_BINARY_DIR) / "db_dxf_test_files";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / "Zeichnung.dxf";
    {
        // Something to be replaced: the path already holds a file that is no drawing.
        std::ofstream old(path);
        old << "old content";
    }
    auto db = Database::createDefault();
    db->modelSpace().append(std::make_unique<Line>(Point3d(0, 0, 0), Point3d(1, 1, 0)));
    const Result<void> saved = db->saveDxf(path);
    ASSERT_TRUE(saved.ok()) << saved.error().describe();
    // Nothing but the drawing is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
    // Read back, so that not just the name but the content is the new drawing's.
    auto read = Database::readDxf(path);
    ASSERT_TRUE(read.ok()) << read.error().describe();
    EXPECT_EQ(read.value()->modelSpace().entities().size(), 1u);

    // The folder does not exist, so the temporary file beside the target cannot be made. The
    // ending of the message is the text for a missing file or folder, expected in German.
    const Result<void> failed = db->saveDxf(dir / "no_such_folder" / "x.dxf");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().describe(), (dir / "no_such_folder" / "x.dxf").string() +
                                             ": kann keine temporäre Datei daneben anlegen: Datei oder Ordner nicht "
                                             "vorhanden");

    auto missing = Database::readDxf(dir / "missing.dxf");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(
        missing.error().describe(),
        (dir / "missing.dxf").string() + ": kann nicht zum Lesen geöffnet werden: Datei oder Ordner nicht vorhanden");
    // A path that exists but is a folder gets a message of its own rather than a failure to open
    // or read.
    auto folder = Database::readDxf(dir);
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error().describe(), dir.string() + ": ist ein Ordner, keine Zeichnung");
    std::filesystem::remove_all(dir);
}

TEST(DxfFile, SaveClearsTheHalfFileOfAWriterKilledWhileSaving) {
    // The process id keeps runs at the same time out of each other's folder.
    const std::filesystem::path dir =
        std::filesystem::path(TIEFMARK_BINARY_DIR) / ("db_dxf_test_killed_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / "Zeichnung.dxf";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SaveFile file(path);  // what saveDxf writes through
        // SIGKILL cannot be caught, so no destructor and no clean-up runs in the child and the
        // file begun stays behind. When opening or writing fails, the child leaves with a plain
        // exit code instead, which WIFSIGNALED below turns into a failure; it must not go on into
        // the parent's tests.
        if (file.open() && file.write("  0\nSECTION\n")) ::raise(SIGKILL);
        std::_Exit(1);
    }
    // The child's end is waited for, so the folder is not looked at while it still writes.
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The half file is there and is the one file in the folder; without it the check at the end
    // would show nothing.
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);

    auto db = Database::createDefault();
    const Result<void> saved = db->saveDxf(path);
    ASSERT_TRUE(saved.ok()) << saved.error().describe();
    std::vector<std::filesystem::path> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) left.push_back(entry.path().filename());
    // Names and not a count, so a half file left in place of the drawing would show too.
    EXPECT_EQ(left, std::vector<std::filesystem::path>{"Zeichnung.dxf"});
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace cad
