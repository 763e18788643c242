// The host's script input: tokens and whole lines, in the mix a session
// asks for them (commands and answers as tokens, dialog actions as lines).
#include "cadhost/editor/input.h"

#include "fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses, bit by bit, a token or a line at each step.
    const unsigned pattern = data[0];
    cad::TextInput input(std::string(fuzz::AsText(data + 1, size - 1)), "fuzz.scr");
    for (unsigned step = 0; !input.atEnd(); ++step) {
        const unsigned choice = (pattern >> (step % 8)) & 3u;
        if (choice == 0) {
            if (!input.nextLine()) break;
        } else if (choice == 3) {
            input.discardLine();
        } else if (!input.nextToken()) {
            break;
        }
        (void)input.location();
    }
    return 0;
}
