// The linetype file reader (".lin"), asked for the first linetype the file
// names.
#include "cadhost/db/database.h"

#include "fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto path = fuzz::WriteInput("fuzz.lin", data, size);
    const std::string_view text = fuzz::AsText(data, size);
    const std::size_t star = text.find('*');
    const std::string name(star == std::string_view::npos ? "X"
                                                          : text.substr(star + 1, text.find(',', star) - star - 1));
    auto db = cad::Database::createDefault();
    (void)db->loadLinetype(path, name);
    return 0;
}
