// The plug-in's three configuration files, each from the installation's
// System folder. FUZZ_CONFIG_FILE selects the reader (one harness each).
#include "config/display_settings.h"
#include "config/element_definitions.h"
#include "config/install_path.h"
#include "config/line_definitions.h"
#include "config/read_failure.h"

#include "fuzz_input_file.h"

// Stores the input under the file name that belongs to the selected reader, then runs that reader
// on it. installPath is set first because the readers receive no path, only the object to fill and
// a ReadFailure. Whether the reader accepts the input does not matter here.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    chvt::installPath = fuzz::ProcessFolder().string();
    chvt::ReadFailure failure;
#if FUZZ_CONFIG_FILE == 1
    fuzz::WriteInput("System/CHVTSettings.ini", data, size);
    chvt::DisplaySettings settings;
    chvt::ReadSettingsFile(settings, &failure);
#elif FUZZ_CONFIG_FILE == 2
    fuzz::WriteInput("System/CHVTProfiles.ini", data, size);
    chvt::ElementDefinitions definitions;
    chvt::ReadElementDefinitionsFile(definitions, &failure);
#elif FUZZ_CONFIG_FILE == 3
    fuzz::WriteInput("System/CHVTLinedef.ini", data, size);
    chvt::LineDefinitionTable table;
    // The lookup needs a table that was read and holds at least one code, since front() on an
    // empty container is undefined.
    if (chvt::ReadLineDefinitionsFile(table, &failure) && !table.codes.empty())
        (void)chvt::FindLineDefinition(table, table.codes.front());
#else
#error "FUZZ_CONFIG_FILE must be 1, 2 or 3"
#endif
    return 0;
}
