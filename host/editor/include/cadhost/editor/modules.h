#pragma once

// Application modules: shared libraries (any file extension, ".arx" for the
// platform's) loaded into the host's process at run time.
//
// A module exports two C functions:
//
//     extern "C" int acrxGetApiVersion();            // the interface it was built for
//     extern "C" int acrxEntryPoint(int message, void* packet);
//
// The loader refuses a module built for another release than the host's
// interface version (kHostApiVersion, the release in the upper 16 bits), then
// sends it the application messages below with a pointer to an AppPacket.
// Its answer is an AppResult; anything but Ok to Initialise ends the load
// (the library is closed again, nothing else is sent).
//
// The dynamic linker is the module list: a module registers itself during
// Initialise as unloadable (unlockApplication), as able to work with several
// drawings (registerMdiAware) and may lock itself against unloading
// (lockApplication). A module is unloaded only when it is unlocked and not
// locked, and none of its commands is running: it then gets Unload, its
// commands are removed from the command stack, and the library is closed. When the session ends every module gets
// Quit and Unload, whatever its locks.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cad {

class Session;

// The host's interface version: release 23.
inline constexpr int kHostApiVersion = 0x170000;

// Application messages sent to acrxEntryPoint.
enum class AppMessage : int {
    Initialise = 1,      // after loading; the module registers its commands
    Unload = 2,          // before the library is closed
    LoadDrawing = 3,     // a drawing became the session's drawing (also right after Initialise)
    UnloadDrawing = 4,   // the session's drawing is about to be closed
    InvokeFunction = 5,  // a function the module defined is called (not used by this host yet)
    Quit = 6,            // the session ends
};

enum class AppResult : int { Ok = 0, Error = 3 };

class Module;

// What the entry point gets as its packet: a pointer to this structure.
struct AppPacket {
    std::uint32_t size = sizeof(AppPacket);  // for later extensions
    int hostApiVersion = kHostApiVersion;
    Module* module = nullptr;    // the module itself (its handle for the dynamic linker)
    Session* session = nullptr;  // the session that loaded it
};

using EntryPointFunction = int (*)(int message, void* packet);
using ApiVersionFunction = int (*)();

class Module {
public:
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // The file name ("CHVTRinnwerk.arx"), the name the module is known by.
    const std::string& name() const { return name_; }
    const std::filesystem::path& path() const { return path_; }
    int apiVersion() const { return apiVersion_; }

    // A number unique in the process, never 0 (0 stands for the host): the
    // handle a module uses for its resources, e.g. cad::ModuleHandle{id()}.
    std::uintptr_t id() const { return id_; }

    bool isUnlocked() const { return unlocked_; }  // may be unloaded on request
    bool isLocked() const { return locked_; }      // refuses unloading while set
    bool isMdiAware() const { return mdiAware_; }
    bool mayBeUnloaded() const { return unlocked_ && !locked_; }

    // Sends a message to the module's entry point; an exception thrown by it
    // counts as AppResult::Error.
    int send(AppMessage message);

private:
    friend class ModuleLoader;
    Module() = default;

    std::string name_;
    std::filesystem::path path_;
    void* library_ = nullptr;
    EntryPointFunction entryPoint_ = nullptr;
    int apiVersion_ = 0;
    std::uintptr_t id_ = 0;
    bool unlocked_ = false;
    bool locked_ = false;
    bool mdiAware_ = false;
    AppPacket packet_;
};

enum class LoadStatus { Ok, AlreadyLoaded, NotFound, NotAModule, WrongApiVersion, InitialisationFailed };
enum class UnloadStatus { Ok, NotLoaded, Locked, NotUnlockable, Busy };

class ModuleLoader {
public:
    explicit ModuleLoader(Session& session);
    ~ModuleLoader();  // unloads everything (Quit, Unload)
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    // Loads and initialises a module. On failure nothing stays loaded and
    // `message` says why, naming the file.
    LoadStatus load(const std::filesystem::path& path, std::string& message);
    // Unloads by name ("CHVTRinnwerk.arx", ignoring case) or by path.
    UnloadStatus unload(std::string_view nameOrPath, std::string& message);
    // Sends Quit and Unload to every module, newest first, and closes them.
    void unloadAll();

    // The dynamic linker's services, called by a module about itself.
    bool unlockApplication(Module* module);
    bool lockApplication(Module* module);
    bool registerMdiAware(Module* module);

    // How many loads failed in this session (the program's exit status).
    int failedLoadCount() const { return failedLoads_; }

    Module* find(std::string_view nameOrPath) const;
    std::vector<Module*> modules() const;  // in load order

    // Sends a message to every module in load order (drawing load/unload).
    void broadcast(AppMessage message);

    // Called with every module just before its library is closed (e.g. to
    // drop the module's dialog resources).
    void addUnloadListener(std::function<void(const Module&)> listener);

private:
    LoadStatus loadModule(const std::filesystem::path& path, std::string& message);
    void close(std::unique_ptr<Module>& module);

    Session& session_;
    std::vector<std::unique_ptr<Module>> modules_;
    std::vector<std::function<void(const Module&)>> unloadListeners_;
    int failedLoads_ = 0;
};

std::string_view DescribeLoadStatus(LoadStatus status);

}  // namespace cad
