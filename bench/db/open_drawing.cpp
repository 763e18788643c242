// The host opening a DXF drawing, as a whole process: start, read, close.
//
//   bench_db_open FILE
//
// Prints the number of entities of model space; ends 1 with the reader's
// message when the file cannot be read. bench_db_whole_process runs it
// beside the plain streaming program.

#include <cstdio>

#include "cadhost/db/database.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    auto db = cad::Database::readDxf(argv[1]);
    if (!db.ok()) {
        std::fprintf(stderr, "%s\n", db.error().describe().c_str());
        return 1;
    }
    std::size_t entities = 0;
    db.value()->modelSpace().forEachEntity([&](const cad::Entity&) { ++entities; });
    std::printf("%zu entities\n", entities);
    return 0;
}
