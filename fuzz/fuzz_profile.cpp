// The profile file reader, followed by the measures the command computes
// from what it read, with element definitions that thin the reference line,
// and the checks of what was read with the messages they give.
#include "config/display_settings.h"
#include "config/element_definitions.h"
#include "config/read_failure.h"
#include "profile/profile_check.h"
#include "profile/profile_data.h"
#include "profile/profile_measures.h"

#include "fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::WriteInput("profile.txt", data, size).string();
    chvt::currentElementDefinitions.thinningDistance = 0.5;
    chvt::currentElementDefinitions.thinningAngle = 2.0;
    chvt::ClearProfileData();
    chvt::ReadFailure failure;
    if (chvt::ReadProfileFile(path, &failure)) {
        chvt::ComputeProfileMeasures(chvt::profileData, chvt::profileMeasures);
        chvt::ComputeAutoReferencePlane(chvt::profileData, chvt::currentDisplaySettings,
                                        chvt::currentElementDefinitions, chvt::profileMeasures);
        const auto problems = chvt::CheckProfileFile(path);
        for (const auto& problem : problems) chvt::DescribeProfileProblem(problem, cad::Language::English);
        chvt::ProfileProblemMessage(path, problems);
    }
    return 0;
}
