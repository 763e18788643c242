#include "cadhost/registry/registry.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "hive_file.h"

namespace cad {

std::string_view HiveName(Hive hive) { return hive == Hive::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER"; }

std::string_view StatusName(RegistryStatus status) {
    switch (status) {
        case RegistryStatus::Ok:
            return "Ok";
        case RegistryStatus::NotFound:
            return "NotFound";
        case RegistryStatus::AccessDenied:
            return "AccessDenied";
        case RegistryStatus::TooLarge:
            return "TooLarge";
        case RegistryStatus::WrongType:
            return "WrongType";
        case RegistryStatus::Error:
            return "Error";
    }
    return "Error";
}

namespace detail {

struct RegistryKeyState {
    std::filesystem::path hiveFile;
    Hive hive = Hive::CurrentUser;
    std::vector<std::string> names;  // path split into key names
    std::string path;                // as stored
    bool writable = false;
    std::vector<HiveValue> values;
    std::vector<std::string> subKeys;
    std::string message;
};

}  // namespace detail

namespace {

struct Failure {
    RegistryStatus status = RegistryStatus::Ok;
    std::string message;
};

RegistryStatus StatusOfErrno(int error) {
    if (error == EACCES || error == EPERM || error == EROFS) return RegistryStatus::AccessDenied;
    if (error == ENOENT) return RegistryStatus::NotFound;
    return RegistryStatus::Error;
}

// Loads a hive file; a missing file is an empty hive.
Failure LoadHive(const std::filesystem::path& file, cad::Hive which, detail::HiveData& hive) {
    hive = detail::HiveData{};
    hive.hiveName = std::string(HiveName(which));
    std::error_code missing;
    if (!std::filesystem::exists(file, missing) && !missing) return {};
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        int error = errno != 0 ? errno : EIO;
        return {StatusOfErrno(error) == RegistryStatus::NotFound ? RegistryStatus::Error : StatusOfErrno(error),
                file.string() + ": cannot be read: " + std::strerror(error)};
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return {RegistryStatus::Error, file.string() + ": cannot be read"};
    detail::ParseError error;
    if (!detail::ParseHive(text.str(), hive, error)) {
        return {RegistryStatus::Error, file.string() + ":" + std::to_string(error.line) + ": " + error.what};
    }
    return {};
}

// Writes the text to a temporary file next to `file` and renames it over.
Failure ReplaceFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::path temporary = file;
    temporary += ".tmp" + std::to_string(::getpid());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        int error = errno;
        return {StatusOfErrno(error) == RegistryStatus::NotFound ? RegistryStatus::Error : StatusOfErrno(error),
                temporary.string() + ": cannot be written: " + std::strerror(error)};
    }
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            return {RegistryStatus::Error, temporary.string() + ": cannot be written: " + std::strerror(error)};
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return {RegistryStatus::Error, temporary.string() + ": cannot be written: " + std::strerror(error)};
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return {StatusOfErrno(error), file.string() + ": cannot be replaced: " + std::strerror(error)};
    }
    return {};
}

// Holds the advisory lock of one hive file for a read-modify-write.
class HiveLock {
public:
    explicit HiveLock(const std::filesystem::path& hiveFile) {
        std::filesystem::path lockFile = hiveFile;
        lockFile += ".lock";
        fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            int error = errno;
            failure_ = {StatusOfErrno(error) == RegistryStatus::NotFound ? RegistryStatus::Error : StatusOfErrno(error),
                        lockFile.string() + ": cannot be opened: " + std::strerror(error)};
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            int error = errno;
            failure_ = {RegistryStatus::Error, lockFile.string() + ": cannot be locked: " + std::strerror(error)};
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
    ~HiveLock() {
        if (fd_ >= 0) {
            ::flock(fd_, LOCK_UN);
            ::close(fd_);
        }
    }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;
    const Failure& failure() const { return failure_; }

private:
    int fd_ = -1;
    Failure failure_;
};

std::string StoredPath(const detail::HiveData& hive, const std::vector<std::string>& names) {
    std::string path;
    const detail::HiveKey* key = &hive.root;
    for (const std::string& name : names) {
        key = key->subKeys.at(detail::FoldName(name)).get();
        if (!path.empty()) path += '\\';
        path += key->name;
    }
    return path;
}

void TakeSnapshot(const detail::HiveData& hive, detail::RegistryKeyState& state) {
    const detail::HiveKey* key = hive.find(state.names);
    state.path = StoredPath(hive, state.names);
    state.values = key->values;
    state.subKeys.clear();
    for (const auto& [folded, sub] : key->subKeys) state.subKeys.push_back(sub->name);
}

template <class Change>
RegistryStatus Modify(detail::RegistryKeyState& state, Change change) {
    HiveLock lock(state.hiveFile);
    if (lock.failure().status != RegistryStatus::Ok) {
        state.message = lock.failure().message;
        return lock.failure().status;
    }
    detail::HiveData hive;
    Failure loaded = LoadHive(state.hiveFile, state.hive, hive);
    if (loaded.status != RegistryStatus::Ok) {
        state.message = loaded.message;
        return loaded.status;
    }
    change(hive.findOrCreate(state.names));
    Failure written = ReplaceFile(state.hiveFile, detail::WriteHive(hive));
    if (written.status != RegistryStatus::Ok) {
        state.message = written.message;
        return written.status;
    }
    TakeSnapshot(hive, state);
    return RegistryStatus::Ok;
}

// Adds to a key's snapshot what the machine's key of the same path holds
// and the folder's lacks.
void OverlayMachineKey(const detail::HiveKey& machine, detail::RegistryKeyState& state) {
    for (const detail::HiveValue& value : machine.values) {
        const std::string folded = detail::FoldName(value.name);
        const bool shadowed = std::any_of(state.values.begin(), state.values.end(), [&](const detail::HiveValue& own) {
            return detail::FoldName(own.name) == folded;
        });
        if (!shadowed) state.values.push_back(value);
    }
    std::map<std::string, std::string> names;  // by folded name: the registry's order
    for (const std::string& name : state.subKeys) names.emplace(detail::FoldName(name), name);
    for (const auto& [folded, sub] : machine.subKeys) names.emplace(folded, sub->name);
    state.subKeys.clear();
    for (const auto& [folded, name] : names) state.subKeys.push_back(name);
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

const std::string kEmpty;

}  // namespace

RegistryKey::RegistryKey() = default;
RegistryKey::RegistryKey(std::unique_ptr<detail::RegistryKeyState> state) : state_(std::move(state)) {}
RegistryKey::RegistryKey(RegistryKey&&) noexcept = default;
RegistryKey& RegistryKey::operator=(RegistryKey&&) noexcept = default;
RegistryKey::~RegistryKey() = default;

bool RegistryKey::isOpen() const { return state_ != nullptr; }
void RegistryKey::close() { state_.reset(); }
Hive RegistryKey::hive() const { return state_ ? state_->hive : Hive::CurrentUser; }
const std::string& RegistryKey::path() const { return state_ ? state_->path : kEmpty; }
const std::string& RegistryKey::message() const { return state_ ? state_->message : kEmpty; }

RegistryStatus RegistryKey::subKeyName(std::size_t index, std::string& name) const {
    if (!state_) return RegistryStatus::Error;
    if (index >= state_->subKeys.size()) return RegistryStatus::NotFound;
    name = state_->subKeys[index];
    return RegistryStatus::Ok;
}

std::vector<std::string> RegistryKey::subKeyNames() const {
    return state_ ? state_->subKeys : std::vector<std::string>{};
}

std::vector<std::string> RegistryKey::valueNames() const {
    std::vector<std::string> names;
    if (state_) {
        for (const detail::HiveValue& value : state_->values) names.push_back(value.name);
    }
    return names;
}

RegistryStatus RegistryKey::readString(std::string_view name, std::string& value, std::size_t maxChars) const {
    if (!state_) return RegistryStatus::Error;
    std::string folded = detail::FoldName(name);
    for (const detail::HiveValue& stored : state_->values) {
        if (detail::FoldName(stored.name) != folded) continue;
        if (stored.kind != detail::HiveValue::Kind::Text) return RegistryStatus::WrongType;
        if (detail::Utf16Length(stored.text) > maxChars) return RegistryStatus::TooLarge;
        value = stored.text;
        return RegistryStatus::Ok;
    }
    return RegistryStatus::NotFound;
}

RegistryStatus RegistryKey::readDword(std::string_view name, std::uint32_t& value) const {
    if (!state_) return RegistryStatus::Error;
    std::string folded = detail::FoldName(name);
    for (const detail::HiveValue& stored : state_->values) {
        if (detail::FoldName(stored.name) != folded) continue;
        if (stored.kind != detail::HiveValue::Kind::Dword) return RegistryStatus::WrongType;
        value = stored.dword;
        return RegistryStatus::Ok;
    }
    return RegistryStatus::NotFound;
}

RegistryStatus RegistryKey::writeString(std::string_view name, std::string_view value) {
    if (!state_) return RegistryStatus::Error;
    if (!state_->writable) {
        state_->message = "key \"" + state_->path + "\" was opened for reading only";
        return RegistryStatus::AccessDenied;
    }
    if (HasLineBreak(name) || HasLineBreak(value)) {
        state_->message = "value \"" + std::string(name) + "\": line breaks cannot be stored in a text value";
        return RegistryStatus::Error;
    }
    return Modify(*state_, [&](detail::HiveKey& key) {
        detail::HiveValue& slot = key.valueForWriting(name);
        slot.kind = detail::HiveValue::Kind::Text;
        slot.text = std::string(value);
    });
}

RegistryStatus RegistryKey::writeDword(std::string_view name, std::uint32_t value) {
    if (!state_) return RegistryStatus::Error;
    if (!state_->writable) {
        state_->message = "key \"" + state_->path + "\" was opened for reading only";
        return RegistryStatus::AccessDenied;
    }
    if (HasLineBreak(name)) {
        state_->message = "value name with a line break";
        return RegistryStatus::Error;
    }
    return Modify(*state_, [&](detail::HiveKey& key) {
        detail::HiveValue& slot = key.valueForWriting(name);
        slot.kind = detail::HiveValue::Kind::Dword;
        slot.dword = value;
    });
}

Registry::Registry(std::filesystem::path folder) : Registry(std::move(folder), MachineRegistryFolder()) {}

Registry::Registry(std::filesystem::path folder, std::filesystem::path machineFolder)
    : folder_(std::move(folder)), machineFolder_(std::move(machineFolder)) {
    if (!machineFolder_.empty() && machineFolder_.lexically_normal() == folder_.lexically_normal())
        machineFolder_.clear();
}

std::filesystem::path Registry::hiveFile(Hive hive) const { return folder_ / (std::string(HiveName(hive)) + ".reg"); }

RegistryStatus Registry::openKey(Hive which, std::string_view path, RegistryKey& key) const {
    key.close();
    detail::HiveData hive;
    Failure loaded = LoadHive(hiveFile(which), which, hive);
    if (loaded.status != RegistryStatus::Ok) {
        message_ = loaded.message;
        return loaded.status;
    }
    auto state = std::make_unique<detail::RegistryKeyState>();
    state->hiveFile = hiveFile(which);
    state->hive = which;
    state->names = detail::HiveData::splitPath(path);
    const detail::HiveKey* own = hive.find(state->names);
    detail::HiveData machineHive;
    const detail::HiveKey* machine = nullptr;
    if (which == Hive::LocalMachine && !machineFolder_.empty()) {
        loaded = LoadHive(machineFolder_ / hiveFile(which).filename(), which, machineHive);
        if (loaded.status != RegistryStatus::Ok) {
            message_ = loaded.message;
            return loaded.status;
        }
        machine = machineHive.find(state->names);
    }
    if (own == nullptr && machine == nullptr) {
        message_ = std::string(HiveName(which)) + "\\" + std::string(path) + ": no such key";
        return RegistryStatus::NotFound;
    }
    TakeSnapshot(own != nullptr ? hive : machineHive, *state);
    if (own != nullptr && machine != nullptr) OverlayMachineKey(*machine, *state);
    key = RegistryKey(std::move(state));
    return RegistryStatus::Ok;
}

RegistryStatus Registry::createKey(Hive which, std::string_view path, RegistryKey& key) {
    key.close();
    if (HasLineBreak(path)) {
        message_ = "key path with a line break";
        return RegistryStatus::Error;
    }
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) {
        message_ = folder_.string() + ": cannot be created: " + error.message();
        return error == std::errc::permission_denied ? RegistryStatus::AccessDenied : RegistryStatus::Error;
    }
    auto state = std::make_unique<detail::RegistryKeyState>();
    state->hiveFile = hiveFile(which);
    state->hive = which;
    state->names = detail::HiveData::splitPath(path);
    state->writable = true;
    if (state->names.size() > detail::kMaxKeyDepth) {
        message_ = "key path deeper than " + std::to_string(detail::kMaxKeyDepth) + " levels";
        return RegistryStatus::Error;
    }

    HiveLock lock(state->hiveFile);
    if (lock.failure().status != RegistryStatus::Ok) {
        message_ = lock.failure().message;
        return lock.failure().status;
    }
    detail::HiveData hive;
    Failure loaded = LoadHive(state->hiveFile, which, hive);
    if (loaded.status != RegistryStatus::Ok) {
        message_ = loaded.message;
        return loaded.status;
    }
    if (hive.find(state->names) == nullptr) {
        hive.findOrCreate(state->names);
        Failure written = ReplaceFile(state->hiveFile, detail::WriteHive(hive));
        if (written.status != RegistryStatus::Ok) {
            message_ = written.message;
            return written.status;
        }
    }
    TakeSnapshot(hive, *state);
    key = RegistryKey(std::move(state));
    return RegistryStatus::Ok;
}

RegistryStatus Registry::deleteKey(Hive which, std::string_view path) {
    const std::vector<std::string> names = detail::HiveData::splitPath(path);
    if (names.empty()) {
        message_ = "the root of a hive cannot be deleted";
        return RegistryStatus::Error;
    }
    const std::filesystem::path file = hiveFile(which);
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        message_ = std::string(HiveName(which)) + "\\" + std::string(path) + ": no such key";
        return RegistryStatus::NotFound;
    }
    HiveLock lock(file);
    if (lock.failure().status != RegistryStatus::Ok) {
        message_ = lock.failure().message;
        return lock.failure().status;
    }
    detail::HiveData hive;
    Failure loaded = LoadHive(file, which, hive);
    if (loaded.status != RegistryStatus::Ok) {
        message_ = loaded.message;
        return loaded.status;
    }
    if (hive.find(names) == nullptr) {
        message_ = std::string(HiveName(which)) + "\\" + std::string(path) + ": no such key";
        return RegistryStatus::NotFound;
    }
    const std::vector<std::string> parent(names.begin(), names.end() - 1);
    hive.findOrCreate(parent).subKeys.erase(detail::FoldName(names.back()));
    Failure written = ReplaceFile(file, detail::WriteHive(hive));
    if (written.status != RegistryStatus::Ok) {
        message_ = written.message;
        return written.status;
    }
    return RegistryStatus::Ok;
}

std::filesystem::path DefaultRegistryFolder() {
    if (const char* folder = std::getenv("CADHOST_REGISTRY"); folder != nullptr && *folder != '\0') {
        return folder;
    }
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/') {
        return std::filesystem::path(config) / "cadhost" / "registry";
    }
    const char* home = std::getenv("HOME");
    std::filesystem::path base = home != nullptr && *home != '\0' ? home : ".";
    return base / ".config" / "cadhost" / "registry";
}

std::filesystem::path MachineRegistryFolder() {
    if (const char* folder = std::getenv("CADHOST_MACHINE_REGISTRY"); folder != nullptr) return folder;
    // The library lies in <prefix>/lib, lib/<multiarch> or lib/<package>;
    // the host's data in <prefix>/share/cadhost.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&MachineRegistryFolder), &info) || info.dli_fname == nullptr) return {};
    std::error_code error;
    std::filesystem::path prefix = std::filesystem::weakly_canonical(info.dli_fname, error).parent_path();
    for (int up = 0; up < 3 && !prefix.empty(); ++up, prefix = prefix.parent_path()) {
        if (!std::filesystem::is_directory(prefix / "share" / "cadhost", error)) continue;
        const std::filesystem::path root = prefix.filename() == "usr" ? prefix.parent_path() : prefix;
        return root / "var" / "lib" / "cadhost" / "registry";
    }
    return {};
}

}  // namespace cad
