// Script commands run, not only split: the input is a script for a host
// session on a small drawing (a line, a polyline, a text, a block reference),
// with every host command (files, modules, variables, editing, undo). The
// first byte says whether the script stops at its first failure. Whatever
// the script did, the drawing it leaves is written and read back.
//
// File names stay inside the process's folder: a script naming a path with
// a folder ('/' or '\') is not run, so that a fuzzed SAVEAS or APPLOAD
// never reaches the machine.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cadhost/db/database.h"
#include "cadhost/db/entities.h"
#include "cadhost/editor/session.h"
#include "fuzz_input_file.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

void AddDrawing(cad::Database& db) {
    db.modelSpace().append(std::make_unique<cad::Line>(cad::Point3d{0, 0, 0}, cad::Point3d{10, 5, 0}));
    auto polyline = std::make_unique<cad::Polyline>();
    polyline->addVertex({0, 0}, 0.5);
    polyline->addVertex({5, 5});
    polyline->addVertex({10, 0});
    db.modelSpace().append(std::move(polyline));
    auto text = std::make_unique<cad::Text>();
    text->setTextString("Querprofil");
    text->setPosition({1, 1, 0});
    text->setHeight(2.5);
    db.modelSpace().append(std::move(text));
    auto block = std::make_unique<cad::BlockRecord>("ZEICHEN");
    block->append(std::make_unique<cad::Line>(cad::Point3d{0, 0, 0}, cad::Point3d{1, 1, 0}));
    const cad::ObjectId blockId = db.blocks().add(std::move(block));
    db.modelSpace().append(std::make_unique<cad::BlockReference>(cad::Point3d{20, 20, 0}, blockId));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool inFolder = ::chdir(fuzz::ProcessFolder().c_str()) == 0;
    if (!inFolder || size == 0) return 0;
    const std::string script(fuzz::AsText(data + 1, size - 1));
    if (script.find_first_of("/\\") != std::string::npos) return 0;

    cad::SessionOptions options;
    options.registryFolder = fuzz::ProcessFolder() / "registry";
    options.input = std::make_unique<cad::TextInput>(script, "fuzz.scr");
    options.stopAtFirstFailure = (data[0] & 1) != 0;
    cad::Session session(std::move(options));
    AddDrawing(session.drawing());
    session.run();

    const std::string written = session.drawing().writeDxfText();
    auto again = cad::Database::readDxfText(written, "written.dxf");
    if (!again) Fail("the drawing a script left does not read back: " + again.error().describe());
    return 0;
}
