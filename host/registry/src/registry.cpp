#include "cadhost/registry/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fstream>
#include <sstream>

#include "cadhost/base/system_error.h"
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
    if (std::filesystem::is_directory(file, missing))
        return {RegistryStatus::Error, file.string() + ": ist ein Ordner, keine Registrierungsdatei"};
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        int error = errno != 0 ? errno : EIO;
        return {StatusOfErrno(error) == RegistryStatus::NotFound ? RegistryStatus::Error : StatusOfErrno(error),
                file.string() + ": kann nicht gelesen werden: " + SystemErrorText(error)};
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return {RegistryStatus::Error, file.string() + ": kann nicht gelesen werden: " + SystemErrorText(errno)};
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
                temporary.string() + ": kann nicht geschrieben werden: " + SystemErrorText(error)};
    }
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            ::close(fd);
            ::unlink(temporary.c_str());
            return {RegistryStatus::Error,
                    temporary.string() + ": kann nicht geschrieben werden: " + SystemErrorText(error)};
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return {RegistryStatus::Error,
                temporary.string() + ": kann nicht geschrieben werden: " + SystemErrorText(error)};
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return {StatusOfErrno(error), file.string() + ": kann nicht ersetzt werden: " + SystemErrorText(error)};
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
                        lockFile.string() + ": kann nicht geöffnet werden: " + SystemErrorText(error)};
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            int error = errno;
            failure_ = {RegistryStatus::Error,
                        lockFile.string() + ": kann nicht gesperrt werden: " + SystemErrorText(error)};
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
        state_->message = "Schlüssel \"" + state_->path + "\" ist nur zum Lesen geöffnet";
        return RegistryStatus::AccessDenied;
    }
    if (HasLineBreak(name) || HasLineBreak(value)) {
        state_->message =
            "Wert \"" + std::string(name) + "\": ein Zeilenumbruch kann in einem Textwert nicht gespeichert werden";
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
        state_->message = "Schlüssel \"" + state_->path + "\" ist nur zum Lesen geöffnet";
        return RegistryStatus::AccessDenied;
    }
    if (HasLineBreak(name)) {
        state_->message = "ein Zeilenumbruch kann in einem Wertnamen nicht gespeichert werden";
        return RegistryStatus::Error;
    }
    return Modify(*state_, [&](detail::HiveKey& key) {
        detail::HiveValue& slot = key.valueForWriting(name);
        slot.kind = detail::HiveValue::Kind::Dword;
        slot.dword = value;
    });
}

Registry::Registry(std::filesystem::path folder) : folder_(std::move(folder)) {}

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
    if (hive.find(state->names) == nullptr) {
        message_ = std::string(HiveName(which)) + "\\" + std::string(path) + ": Schlüssel nicht vorhanden";
        return RegistryStatus::NotFound;
    }
    TakeSnapshot(hive, *state);
    key = RegistryKey(std::move(state));
    return RegistryStatus::Ok;
}

RegistryStatus Registry::createKey(Hive which, std::string_view path, RegistryKey& key) {
    key.close();
    if (HasLineBreak(path)) {
        message_ = "ein Zeilenumbruch kann in einem Schlüsselpfad nicht gespeichert werden";
        return RegistryStatus::Error;
    }
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) {
        message_ = folder_.string() + ": kann nicht angelegt werden: " + SystemErrorText(error);
        return error == std::errc::permission_denied ? RegistryStatus::AccessDenied : RegistryStatus::Error;
    }
    auto state = std::make_unique<detail::RegistryKeyState>();
    state->hiveFile = hiveFile(which);
    state->hive = which;
    state->names = detail::HiveData::splitPath(path);
    state->writable = true;
    if (state->names.size() > detail::kMaxKeyDepth) {
        message_ = "Schlüsselpfad tiefer als " + std::to_string(detail::kMaxKeyDepth) + " Ebenen";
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

}  // namespace cad
