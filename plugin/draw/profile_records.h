#pragma once

namespace chvt {

struct DisplaySettings;
struct ElementDefinitions;
struct LineDefinitionTable;
struct ProfileData;
struct ProfileMeasures;

// The records one profile is drawn (and previewed) from. Everything that
// computes or draws takes them as an argument; only the command, the
// dialog and the programs around the plug-in reach for the current ones.
struct ProfileRecords {
    const DisplaySettings& settings;
    const ElementDefinitions& definitions;
    const LineDefinitionTable& lineDefinitions;
    const ProfileData& profile;
    const ProfileMeasures& measures;
};

// The plug-in's current records (currentDisplaySettings, ..., profileMeasures).
ProfileRecords CurrentProfileRecords();

}  // namespace chvt
