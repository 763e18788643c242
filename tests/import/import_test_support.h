#pragma once

// Shared pieces of the import tests.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "import/import_error.h"
#include "import/line_names.h"

namespace import_test {

// The codes and labels of the example installation's line definitions.
inline const std::vector<tiefmark::importer::LineName>& ExampleLineNames() {
    static const std::vector<tiefmark::importer::LineName> names = {
        {"GOK", "Gel\xC3\xA4nde"},
        {"SOHLE", "Gew\xC3\xA4ssersohle"},
        {"MNW", "Mittleres Niedrigwasser"},
        {"MW", "Mittelwasser"},
        {"MHW", "Mittleres Hochwasser"},
        {"HQ1", "HQ1"},
        {"HQ10", "HQ10"},
        {"HQ100", "HQ100"},
        {"HQ1000", "HQ1000"},
    };
    return names;
}

// The message `read` throws, or a note that it threw none.
template <typename Read>
std::string ErrorOf(Read&& read) {
    try {
        read();
    } catch (const tiefmark::importer::ImportError& error) {
        return error.what();
    }
    return "(no error)";
}

}  // namespace import_test
