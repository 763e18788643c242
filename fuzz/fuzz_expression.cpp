// The expression queue's parser: (command "NAME" "ARGUMENT" ...).
#include "expression.h"

#include "fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why;
    (void)cad::ParseCommandExpression(fuzz::AsText(data, size), why);
    return 0;
}
