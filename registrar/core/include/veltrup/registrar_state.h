#pragma once

// The registrar's working record for one run: what Kaltor.ini asks for,
// which host installations were found, and the applications to register.

#include <string>
#include <vector>

namespace veltrup {

enum class CadHost { AutoCad, BricsCad };

// One host version to look for, from a "Versions" entry of Kaltor.ini.
struct HostVersionEntry {
    CadHost host = CadHost::AutoCad;
    std::string versionKey;      // name of the host's version key in the registry
    std::string minMinor = "0";  // second host only: minimum minor of the full version
    std::string minPatch = "0";  // second host only: minimum patch of the full version

    friend bool operator==(const HostVersionEntry&, const HostVersionEntry&) = default;
};

// One installation found in the machine-wide registry.
struct HostInstallation {
    std::string displayName;  // line of the platform list
    std::string registryKey;  // below the hive, without leading backslash
    bool selected = false;    // selection of the platform list

    friend bool operator==(const HostInstallation&, const HostInstallation&) = default;
};

// One module to register, from an "ARXFileName" group of Kaltor.ini.
struct ApplicationEntry {
    std::string fileName;     // module name without extension; also its key name
    std::string description;  // written as DESCRIPTION
    std::string loadCtrls;    // its leading integer is written as LOADCTRLS
    std::string loaderPath;   // program folder + file name + ".arx"/".dbx"

    friend bool operator==(const ApplicationEntry&, const ApplicationEntry&) = default;
};

struct RegistrarState {
    std::string programFolder;  // ends with the path separator of the platform
    std::vector<std::string> fileLines;
    std::vector<HostVersionEntry> hostVersions;
    std::vector<HostInstallation> installations;
    std::vector<ApplicationEntry> applications;
};

}  // namespace veltrup
