// Host discovery and the registration writer against a hostile machine
// registry: the input is the HKEY_LOCAL_MACHINE hive file, the registrar's
// file the example's Kaltor.ini. Whatever the machine registry holds, the
// registrar never changes it, and what it writes lies below the user's hive,
// in an "Applications" key of an installation it found.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "cadhost/registry/registry.h"
#include "fuzz_input_file.h"
#include "host_registry_access.h"
#include "veltrup/host_discovery.h"
#include "veltrup/registrar_file.h"
#include "veltrup/registration_writer.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every key of the user's hive with values, by path.
void KeysWithValues(const cad::Registry& registry, const std::string& path, std::vector<std::string>& out, int depth) {
    const cad::RegistryKey key = registry.openKey(cad::Hive::CurrentUser, path);
    if (!key || depth > 600) return;
    if (!key.valueNames().empty()) out.push_back(path);
    for (const std::string& name : key.subKeyNames())
        KeysWithValues(registry, path.empty() ? name : path + "\\" + name, out, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const veltrup::RegistrarState configured = [] {
        veltrup::RegistrarState state;
        veltrup::FindProgramFolder(state, TIEFMARK_SOURCE_DIR "/examples/Veltrup");
        if (!veltrup::ReadRegistrarFile(state) || !veltrup::ParseHostSections(state) ||
            !veltrup::ParseApplicationSections(state))
            Fail("the example Kaltor.ini does not read");
        return state;
    }();
    const std::filesystem::path folder = fuzz::ProcessFolder() / "registry";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::filesystem::path machine = fuzz::WriteInput("registry/HKEY_LOCAL_MACHINE.reg", data, size);
    const std::string before = ReadAll(machine);

    veltrup::RegistrarState state = configured;
    veltrup::linux_host::HostRegistryAccess access(folder);
    if (!veltrup::FindInstallations(state, access)) return 0;
    veltrup::MarkRegisteredInstallations(state, access);
    veltrup::SetAllSelected(state, true);
    veltrup::WriteRegistrations(state, access);

    if (ReadAll(machine) != before) Fail("the machine registry was changed");
    std::vector<std::string> written;
    KeysWithValues(cad::Registry(folder), "", written, 0);
    for (const std::string& path : written) {
        bool expected = false;
        for (const veltrup::HostInstallation& installation : state.installations)
            for (const veltrup::ApplicationEntry& application : state.applications)
                expected = expected || path == veltrup::RegistrationKeyPath(installation, application);
        if (!expected) Fail("written where no registration belongs: HKEY_CURRENT_USER\\" + path);
    }
    return 0;
}
