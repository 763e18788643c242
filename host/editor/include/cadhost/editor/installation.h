#pragma once

// The host's installation in the registry, and demand loading.
//
// The installation key lies below HKEY_LOCAL_MACHINE at
//     Software\Autodesk\AutoCAD\R23.1\CADHOST-5001:407
// with the values "ProductName" and "Language": the place where installed
// hosts of this release are looked for. The same key below
// HKEY_CURRENT_USER holds the demand-load entries of application modules:
//     <installation key>\Applications\<module name>
//         "DESCRIPTION"  text
//         "LOADCTRLS"    dword  load flags (below)
//         "LOADER"       text   path of the module file
//         Commands\        values: global command name = local name
// At start the host loads every module whose LOADCTRLS has kOnStartup. One
// with kOnCommand (and not kOnStartup) is loaded when one of the commands
// listed in its "Commands" sub-key is first used. Loading on request or on
// proxy detection is not supported and reported.
//
// Per-user set-up of a machine-wide installation: a package writes, below
// HKEY_LOCAL_MACHINE (the machine's registry, see cadhost/registry/registry.h),
//     Software\cadhost\UserSetup\<name>
//         "Program"    text   the program to run for each user
//         "Arguments"  text   its arguments, separated by blanks
//         "Version"    text   the set-up's version
// Before the start-up modules are loaded, the host runs every such program
// whose version the user's HKEY_CURRENT_USER\Software\cadhost\UserSetup\<name>
// "Version" does not hold yet, on the session's registry (CADHOST_REGISTRY
// and CADHOST_MACHINE_REGISTRY set for it), and records the version when it
// ends with status 0. A registrar started this way makes the user's
// demand-load keys exactly as a user running it would.

#include <cstdint>
#include <string>

#include "cadhost/registry/registry.h"

namespace cad {

class Session;

inline constexpr const char* kInstallationVersionKey = "Software\\Autodesk\\AutoCAD\\R23.1";
inline constexpr const char* kInstallationProductKey = "CADHOST-5001:407";
inline constexpr const char* kInstallationProductName = "cadhost 5.0";
inline constexpr const char* kInstallationLanguage = "Deutsch";
inline constexpr const char* kUserSetupKey = "Software\\cadhost\\UserSetup";

// The installation key's path below its hive.
std::string InstallationKeyPath();

// Demand-load flags of LOADCTRLS (the platform's values).
namespace LoadCtrls {
inline constexpr std::uint32_t kOnProxyDetection = 0x01;
inline constexpr std::uint32_t kOnStartup = 0x02;
inline constexpr std::uint32_t kOnCommand = 0x04;
inline constexpr std::uint32_t kOnRequest = 0x08;
inline constexpr std::uint32_t kDisabled = 0x10;
inline constexpr std::uint32_t kTransparent = 0x20;
}  // namespace LoadCtrls

// Writes the installation key (HKEY_LOCAL_MACHINE) when it or one of its
// values is missing; leaves a present key alone. False with `message` when
// the registry cannot be written.
bool RegisterInstallation(Registry& registry, std::string& message);

// Runs the per-user set-ups that are due (above), in the registry's order,
// and reports a failed one on the session's command line (it is tried again
// at the next start). Gives the number that failed.
int RunUserSetups(Session& session);

// Runs the per-user set-ups that are due, then loads the modules registered
// for loading at start-up, in the registry's order, adds the stand-in
// commands of those loaded on command, and reports what it cannot do on the
// session's command line. Gives the number of modules that failed to load;
// `firstFailure`, when given, gets the message of the first (for a program
// that ends on it, to say why).
int LoadStartupModules(Session& session, std::string* firstFailure = nullptr);

}  // namespace cad
