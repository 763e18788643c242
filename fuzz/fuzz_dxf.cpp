// The DXF reader, from memory. Whatever the host saves it must read again:
// every drawing that reads is written and read back, and the drawing read
// back needs no repair and is written to the very same text (saving is a
// fixed point, nothing drifts from save to save). The entities read are
// measured and references exploded one level, as the commands do with a
// user's drawing (nested references are left out: their cost grows with the
// nesting, not with the file).
#include "cadhost/db/database.h"
#include "cadhost/db/entities.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_input_file.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto read = cad::Database::readDxfText(fuzz::AsText(data, size), "fuzz.dxf");
    if (!read) return 0;
    cad::Database& db = *read.value();
    for (const cad::Entity* entity : db.modelSpace().entities()) {
        if (const auto* reference = dynamic_cast<const cad::BlockReference*>(entity)) {
            if (reference->canExplode()) (void)reference->explode();
        } else {
            (void)entity->geomExtents();
        }
    }
    const std::string written = db.writeDxfText();
    auto again = cad::Database::readDxfText(written, "written.dxf");
    if (!again) Fail("a written drawing does not read back", again.error().describe());
    if (!again.value()->repairs().empty())
        Fail("a written drawing needs repairs when read back", again.value()->repairs().front().describe());
    if (again.value()->writeDxfText() != written) Fail("a written drawing read back writes another text", "");
    return 0;
}
