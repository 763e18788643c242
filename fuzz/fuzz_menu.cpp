// The partial menu reader (CUILOAD).
#include "cadhost/editor/menus.h"

#include "fuzz_input_file.h"

// Result and message are both dropped, so only a crash or hang in the reader is a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = fuzz::WriteInput("menu.cuix", data, size);
    std::string error;
    (void)cad::ReadMenuFile(path, error);
    return 0;
}
