// The registry's hive files (.reg text). A hive that parses must be written
// and parsed back to the same text: the registry rewrites its files on
// every change.
#include "hive_file.h"

#include <cstdio>
#include <cstdlib>

#include "fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cad::detail::HiveData hive;
    hive.hiveName = "HKEY_CURRENT_USER";
    cad::detail::ParseError error;
    if (!cad::detail::ParseHive(fuzz::AsText(data, size), hive, error)) return 0;
    const std::string written = cad::detail::WriteHive(hive);
    cad::detail::HiveData again;
    again.hiveName = hive.hiveName;
    if (!cad::detail::ParseHive(written, again, error)) {
        std::fprintf(stderr, "a written hive does not parse: line %d: %s\n", error.line, error.what.c_str());
        std::abort();
    }
    if (cad::detail::WriteHive(again) != written) {
        std::fprintf(stderr, "a written hive changes when read and written again\n");
        std::abort();
    }
    return 0;
}
