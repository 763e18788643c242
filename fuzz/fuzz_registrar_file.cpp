// The registrar's Kaltor.ini and its two section parsers.
#include "veltrup/registrar_file.h"

#include "fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::WriteInput(std::string(veltrup::kRegistrarFileName), data, size);
    veltrup::RegistrarState state;
    veltrup::FindProgramFolder(state, (fuzz::ProcessFolder() / "Veltrup").string());
    if (!veltrup::ReadRegistrarFile(state)) return 0;
    // Both parsers run on the same state whatever the first one returns, so input that fails the
    // host sections still reaches the application sections.
    veltrup::ParseHostSections(state);
    veltrup::ParseApplicationSections(state);
    return 0;
}
