// The DXF reader, from memory. A drawing that reads must also be written and
// read back: what the host saves it must be able to open again.
#include <cadhost/db/database.h>

#include <cstdio>
#include <cstdlib>

#include "fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto read = cad::Database::ReadDxfText(fuzz::AsText(data, size), "fuzz.dxf");
  if (!read) return 0;
  const std::string written = read.value()->WriteDxfText();
  auto again = cad::Database::ReadDxfText(written, "written.dxf");
  if (!again) {
    std::fprintf(stderr, "a written drawing does not read back: %s\n", again.error().describe().c_str());
    std::abort();
  }
  return 0;
}
