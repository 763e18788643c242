// The readers of tiefmark import: a table of cross-sections, a HEC-RAS
// geometry file, water levels (GIS export or table) applied to a small
// model. FUZZ_IMPORT_READER selects the reader (one harness each). Whatever
// a reader accepts, the profile files written from it must pass the profile
// checks: the import never writes a file that the plug-in would read wrong.
#include <cstdlib>

#include "import/hecras_geometry.h"
#include "import/import_error.h"
#include "import/profile_writer.h"
#include "import/table_reader.h"
#include "import/water_levels.h"
#include "profile/profile_check.h"

#include "fuzz_input_file.h"

namespace {

namespace imp = tiefmark::importer;

const std::vector<imp::LineName> kLineNames = {
    {"GOK", "Gel\xC3\xA4nde"}, {"MW", "Mittelwasser"}, {"HQ10", "HQ10"}, {"HQ100", "HQ100"}};

void WriteAndCheck(const std::vector<imp::CrossSection>& sections) {
    (void)imp::ProfileFileNames(sections);
    for (const auto& section : sections) {
        std::string text;
        try {
            text = imp::ProfileFileText(section);
        } catch (const imp::ImportError&) {
            continue;
        }
        const auto path =
            fuzz::WriteInput("written.txt", reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        if (!chvt::CheckProfileFile(path.string()).empty()) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto source = imp::SourceText::FromBytes("input", fuzz::AsText(data, size));
#if FUZZ_IMPORT_READER == 1
        WriteAndCheck(imp::ReadCrossSectionTable(source, kLineNames));
#elif FUZZ_IMPORT_READER == 2
        WriteAndCheck(imp::ReadHecRasGeometry(source));
#elif FUZZ_IMPORT_READER == 3
        auto sections = imp::ReadHecRasGeometry(imp::SourceText::FromBytes(
            "model.g01",
            "River Reach=A,R1\nType RM Length L Ch R = 1 ,100 ,0,0,0\n#Sta/Elev= 2 \n       0      10       5       9\n"
            "River Reach=A,R2\nType RM Length L Ch R = 1 ,100 ,0,0,0\n#Sta/Elev= 1 \n       0      10\n"));
        imp::WaterCodeMap codes;
        imp::ApplyWaterLevels(sections, imp::ReadWaterLevels(source), codes, kLineNames);
        WriteAndCheck(sections);
#else
#error "FUZZ_IMPORT_READER must be 1, 2 or 3"
#endif
    } catch (const imp::ImportError&) {
        // A clear refusal with file, line and reason is what bad input gets.
    }
    return 0;
}
