/*
 * Loads application modules from shared libraries, talks to them through their entry point and
 * unloads them again. ModuleLoader owns the Module objects in load order; load checks file, name,
 * exports and API version before the module is entered in the list and told to initialise.
 * Messages reach a module through Module::send with a packet that carries the module and its
 * session. However a module goes, it passes through close, which cuts its ties to the session
 * before the library is released.
 */
#include "cadhost/editor/modules.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>

#include "cadhost/base/strings.h"
#include "cadhost/editor/session.h"

namespace cad {

namespace {

std::uintptr_t NextModuleId() {
    // Counts from 1 and is atomic, so loaders on different threads do not hand out the same
    // number.
    static std::atomic<std::uintptr_t> next{1};
    return next++;
}

std::string HexVersion(int version) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%X", static_cast<unsigned>(version));
    return buffer;
}

}  // namespace

std::string_view DescribeLoadStatus(LoadStatus status) {
    switch (status) {
        case LoadStatus::Ok:
            return "geladen";
        case LoadStatus::AlreadyLoaded:
            return "bereits geladen";
        case LoadStatus::NotFound:
            return "Datei nicht gefunden";
        case LoadStatus::NotAModule:
            return "keine Anwendung";
        case LoadStatus::WrongApiVersion:
            return "für eine andere Version des Programms erstellt";
        case LoadStatus::InitialisationFailed:
            return "Initialisierung fehlgeschlagen";
    }
    // Reached for a value outside the enumeration; the switch has no default, which lets a
    // compiler warn when a new status is not handled.
    return "fehlgeschlagen";
}

Module::~Module() = default;

// A module's exceptions end here and become AppResult::Error, so one that throws cannot unwind
// through the host. The same answer is given when there is no entry point, as after close.
int Module::send(AppMessage message) {
    if (entryPoint_ == nullptr) return static_cast<int>(AppResult::Error);
    try {
        return entryPoint_(static_cast<int>(message), &packet_);
    } catch (...) {
        return static_cast<int>(AppResult::Error);
    }
}

ModuleLoader::ModuleLoader(Session& session) : session_(session) {}

ModuleLoader::~ModuleLoader() { unloadAll(); }

// Releases the library but leaves the Module object to the caller, who must still erase it from
// modules_. The order matters: listeners run first while the module is whole, then its commands go
// because their code lies in the library, and dlclose comes last.
void ModuleLoader::close(std::unique_ptr<Module>& module) {
    for (const auto& listener : unloadListeners_) listener(*module);
    session_.commands().removeModule(module.get());
    if (module->library_ != nullptr) ::dlclose(module->library_);
    module->library_ = nullptr;
    module->entryPoint_ = nullptr;
}

// Wraps loadModule so that its many exits need no counting of their own. AlreadyLoaded is not
// counted as a failed load.
LoadStatus ModuleLoader::load(const std::filesystem::path& path, std::string& message) {
    LoadStatus status = loadModule(path, message);
    if (status != LoadStatus::Ok && status != LoadStatus::AlreadyLoaded) ++failedLoads_;
    return status;
}

LoadStatus ModuleLoader::loadModule(const std::filesystem::path& path, std::string& message) {
    std::error_code error;
    // The error_code overload keeps an unreadable path from throwing; it is then treated as not
    // found.
    if (!std::filesystem::is_regular_file(path, error)) {
        message = path.string() + ": " + std::string(DescribeLoadStatus(LoadStatus::NotFound));
        return LoadStatus::NotFound;
    }
    std::string name = path.filename().string();
    // The file name alone identifies a module, ignoring ASCII case: with a/tools.so loaded,
    // b/TOOLS.so gives AlreadyLoaded.
    if (find(name) != nullptr) {
        message = name + ": " + std::string(DescribeLoadStatus(LoadStatus::AlreadyLoaded));
        return LoadStatus::AlreadyLoaded;
    }
    // A path without a folder would make the dynamic linker search its own
    // library path instead of the file named.
    std::filesystem::path file = path.has_parent_path() ? path : std::filesystem::path(".") / path;
    // RTLD_NOW resolves all symbols here, so that a missing function fails the load and not a
    // later call; RTLD_LOCAL keeps one module's symbols from satisfying another's. Static
    // constructors of the library run during this call, before the version is known.
    void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        // dlerror clears its text when read, so it is called once and kept.
        const char* why = ::dlerror();
        message = path.string() + ": " + std::string(DescribeLoadStatus(LoadStatus::NotAModule)) + ": " +
                  (why != nullptr ? why : "kann nicht geladen werden");
        return LoadStatus::NotAModule;
    }
    auto version = reinterpret_cast<ApiVersionFunction>(::dlsym(library, "acrxGetApiVersion"));
    auto entry = reinterpret_cast<EntryPointFunction>(::dlsym(library, "acrxEntryPoint"));
    if (version == nullptr || entry == nullptr) {
        ::dlclose(library);
        message = path.string() + ": " + std::string(DescribeLoadStatus(LoadStatus::NotAModule)) +
                  ": sie exportiert acrxGetApiVersion und acrxEntryPoint nicht";
        return LoadStatus::NotAModule;
    }
    int apiVersion = version();
    // The upper 16 bits must agree, the lower ones may differ: 0x20001 and 0x20005 both give 2 and
    // match, while 0x30000 gives 3 and does not.
    if ((apiVersion >> 16) != (kHostApiVersion >> 16)) {
        ::dlclose(library);
        message = path.string() + ": " + std::string(DescribeLoadStatus(LoadStatus::WrongApiVersion)) + " (" +
                  HexVersion(apiVersion) + ", dieses Programm ist " + HexVersion(kHostApiVersion) + ")";
        return LoadStatus::WrongApiVersion;
    }

    std::unique_ptr<Module> module(new Module());
    module->name_ = name;
    module->path_ = path;
    module->library_ = library;
    module->entryPoint_ = entry;
    module->apiVersion_ = apiVersion;
    module->id_ = NextModuleId();
    module->packet_.module = module.get();
    module->packet_.session = &session_;
    // Entered in the list before Initialise is sent, because a module may unlock, lock or register
    // itself while initialising, and those calls look it up with find.
    modules_.push_back(std::move(module));
    // The Module stays where it is even if the vector grows during the message; an iterator might
    // not, which is why the failure path searches again.
    Module* loaded = modules_.back().get();

    int result = loaded->send(AppMessage::Initialise);
    if (result != static_cast<int>(AppResult::Ok)) {
        // The module is not initialised: it gets no unload message.
        auto it = std::find_if(modules_.begin(), modules_.end(), [&](const auto& m) { return m.get() == loaded; });
        close(*it);
        modules_.erase(it);
        message = path.string() + ": " + std::string(DescribeLoadStatus(LoadStatus::InitialisationFailed)) +
                  " (Antwort " + std::to_string(result) + ")";
        return LoadStatus::InitialisationFailed;
    }
    // The answer is ignored: once initialised, the module stays loaded whatever it makes of the
    // drawing.
    loaded->send(AppMessage::LoadDrawing);
    message.clear();
    return LoadStatus::Ok;
}

// Accepts a name or a path, and its folder is ignored. The refusals come before any message, so a
// module that stays has not been told to unload.
UnloadStatus ModuleLoader::unload(std::string_view nameOrPath, std::string& message) {
    Module* module = find(nameOrPath);
    if (module == nullptr) {
        message = std::string(nameOrPath) + ": nicht geladen";
        return UnloadStatus::NotLoaded;
    }
    if (!module->unlocked_) {
        message = module->name() + ": die Anwendung lässt sich nicht entladen";
        return UnloadStatus::NotUnlockable;
    }
    // Tested apart from unlocked_, so a lock holds even for a module that was also unlocked.
    if (module->locked_) {
        message = module->name() + ": die Anwendung ist gesperrt und kann nicht entladen werden";
        return UnloadStatus::Locked;
    }
    if (session_.isRunningCommandOf(module)) {
        // Its code is on the stack: closing the library now would pull it away.
        message = module->name() + ": einer ihrer Befehle läuft; sie kann jetzt nicht entladen werden";
        return UnloadStatus::Busy;
    }
    module->send(AppMessage::UnloadDrawing);
    module->send(AppMessage::Unload);
    auto it = std::find_if(modules_.begin(), modules_.end(), [&](const auto& m) { return m.get() == module; });
    // close needs the live object, so erasing, which destroys it, comes second.
    close(*it);
    modules_.erase(it);
    message.clear();
    return UnloadStatus::Ok;
}

// Goes from the last loaded to the first, so a module goes before those loaded ahead of it. Locks
// and running commands are not asked about, and Quit takes the place of UnloadDrawing.
void ModuleLoader::unloadAll() {
    while (!modules_.empty()) {
        std::unique_ptr<Module>& module = modules_.back();
        module->send(AppMessage::Quit);
        module->send(AppMessage::Unload);
        close(module);
        modules_.pop_back();
    }
}

// Gives false for null or a module this loader does not hold. The pointer must refer to a live
// Module, as its name is read for the lookup.
bool ModuleLoader::unlockApplication(Module* module) {
    if (module == nullptr || find(module->name()) != module) return false;
    module->unlocked_ = true;
    return true;
}

bool ModuleLoader::lockApplication(Module* module) {
    if (module == nullptr || find(module->name()) != module) return false;
    module->locked_ = true;
    return true;
}

bool ModuleLoader::registerMdiAware(Module* module) {
    if (module == nullptr || find(module->name()) != module) return false;
    module->mdiAware_ = true;
    return true;
}

Module* ModuleLoader::find(std::string_view nameOrPath) const {
    std::string name = std::filesystem::path(nameOrPath).filename().string();
    for (const auto& module : modules_) {
        if (EqualsIgnoringAsciiCase(module->name(), name)) return module.get();
    }
    return nullptr;
}

// The pointers are in load order and not owned by the caller; each is valid until its module is
// unloaded.
std::vector<Module*> ModuleLoader::modules() const {
    std::vector<Module*> list;
    for (const auto& module : modules_) list.push_back(module.get());
    return list;
}

void ModuleLoader::broadcast(AppMessage message) {
    // A module may not unload others while it is told; copy the list.
    for (Module* module : modules()) module->send(message);
}

// Listeners are also called from the loader's destructor by way of unloadAll, so whatever one
// captures must still exist then.
void ModuleLoader::addUnloadListener(std::function<void(const Module&)> listener) {
    unloadListeners_.push_back(std::move(listener));
}

}  // namespace cad
