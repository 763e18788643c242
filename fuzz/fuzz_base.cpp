// The platform helpers every reader of 8-bit text uses: the leading-number
// conversions (a finite result for any text), the whole-number reading (a
// number it takes is the one the leading-number rule reads, and writing it
// with 17 digits reads back the same) and code page 1252 (every byte comes
// back from its decoding).
#include "cadhost/base/cp1252.h"
#include "cadhost/base/numbers.h"
#include "cadhost/base/strings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::AsText(data, size);
    (void)cad::LeadingInteger(text);
    if (!std::isfinite(cad::LeadingReal(text))) {
        std::fprintf(stderr, "LeadingReal gave a value that is not finite\n");
        std::abort();
    }
    if (const std::optional<double> whole = cad::ParseReal(text)) {
        if (*whole != cad::LeadingReal(text) ||
            cad::ParseReal(cad::FormatReal(*whole, std::chars_format::general, 17)) != whole) {
            std::fprintf(stderr, "ParseReal and LeadingReal or FormatReal disagree\n");
            std::abort();
        }
    }
    (void)cad::TrimWhiteSpace(text);
    if (cad::EncodeCp1252(cad::DecodeCp1252(text)) != text) {
        std::fprintf(stderr, "a byte does not come back from code page 1252\n");
        std::abort();
    }
    (void)cad::EncodeCp1252(text);
    return 0;
}
