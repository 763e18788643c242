// The DXF reader, from memory. A drawing that reads must also be written and
// read back: what the host saves it must be able to open again. The
// entities read are measured and references exploded one level, as the
// commands do with a user's drawing (nested references are left out: their
// cost grows with the nesting, not with the file).
#include "cadhost/db/database.h"
#include "cadhost/db/entities.h"

#include <cstdio>
#include <cstdlib>

#include "fuzz_input_file.h"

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
    if (!again) {
        std::fprintf(stderr, "a written drawing does not read back: %s\n", again.error().describe().c_str());
        std::abort();
    }
    return 0;
}
