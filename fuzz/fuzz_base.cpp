// The platform helpers every reader of 8-bit text uses: the leading-number
// conversions (a finite result for any text) and code page 1252 (every byte
// comes back from its decoding).
#include <cadhost/base/cp1252.h>
#include <cadhost/base/numbers.h>
#include <cadhost/base/strings.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::AsText(data, size);
  (void)cad::LeadingInteger(text);
  if (!std::isfinite(cad::LeadingReal(text))) {
    std::fprintf(stderr, "LeadingReal gave a value that is not finite\n");
    std::abort();
  }
  (void)cad::TrimWhiteSpace(text);
  if (cad::EncodeCp1252(cad::DecodeCp1252(text)) != text) {
    std::fprintf(stderr, "a byte does not come back from code page 1252\n");
    std::abort();
  }
  (void)cad::EncodeCp1252(text);
  return 0;
}
