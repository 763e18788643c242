#include "cadhost/base/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <system_error>
#include <utility>

#include "cadhost/base/system_error.h"

namespace cad {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRandomLength = 6;
constexpr std::size_t kHostLength = 32;     // of the machine's name, at most
constexpr std::size_t kNameLimit = 255;     // bytes of a file name on the usual file systems
constexpr std::size_t kProcessDigits = 10;  // of the largest process number

// The machine's name as a part of a file name.
const std::string& HostPart() {
    static const std::string host = [] {
        std::array<char, 256> buffer{};
        if (::gethostname(buffer.data(), buffer.size() - 1) != 0) return std::string("localhost");
        std::string name(buffer.data());
        if (name.size() > kHostLength) name.resize(kHostLength);
        for (char& c : name) {
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                               c == '.' || c == '_';
            if (!plain) c = '_';
        }
        return name.empty() ? std::string("localhost") : name;
    }();
    return host;
}

// "." + the target's name + ".": what every temporary file of the target
// starts with. A long name is cut (at a character's start) so that the whole
// temporary name stays within the limit of a file name.
std::string TemporaryPrefix(const fs::path& target) {
    std::string name = target.filename().string();
    const std::size_t room = kNameLimit - 2 - (kProcessDigits + 1 + kHostLength + 1 + kRandomLength);
    if (name.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return "." + name + ".";
}

std::string RandomPart() {
    static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::string part(kRandomLength, 'x');
    for (char& c : part) c = kLetters[random() % kLetters.size()];
    return part;
}

bool ProcessIsGone(pid_t process) { return ::kill(process, 0) != 0 && errno == ESRCH; }

// The process that wrote `rest` ("PID-HOST.XXXXXX", what follows the prefix)
// on this machine; nothing when it is not such a name or of another machine.
std::optional<pid_t> WriterOnThisMachine(std::string_view rest) {
    if (rest.size() < kRandomLength + 1 || rest[rest.size() - kRandomLength - 1] != '.') return std::nullopt;
    rest.remove_suffix(kRandomLength + 1);
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > kProcessDigits) return std::nullopt;
    if (rest.substr(dash + 1) != HostPart()) return std::nullopt;
    long long process = 0;
    for (char c : rest.substr(0, dash)) {
        if (c < '0' || c > '9') return std::nullopt;
        process = process * 10 + (c - '0');
    }
    if (process <= 0 || process > 0x7FFFFFFF) return std::nullopt;
    return static_cast<pid_t>(process);
}

// The prefix of a temporary file's name ("." + its target's name + ".") and
// the process of this machine that wrote it; nothing when it is not such a
// name or of another machine.
std::optional<std::pair<std::string_view, pid_t>> TemporaryOfThisMachine(std::string_view name) {
    // ".NAME." + "PID-HOST.XXXXXX": the part after the prefix read from its end.
    const std::string_view host = HostPart();
    const std::size_t tail = 1 + host.size() + 1 + kRandomLength;  // "-HOST.XXXXXX"
    if (name.size() <= tail) return std::nullopt;
    const std::size_t hostAt = name.size() - tail;
    if (name[hostAt] != '-' || name.substr(hostAt + 1, host.size()) != host ||
        name[name.size() - kRandomLength - 1] != '.') {
        return std::nullopt;
    }
    std::size_t digits = hostAt;
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
    if (digits == hostAt || hostAt - digits > kProcessDigits || digits < 2 || name[digits - 1] != '.') {
        return std::nullopt;
    }
    const std::optional<pid_t> writer = WriterOnThisMachine(name.substr(digits));
    if (!writer) return std::nullopt;
    return std::pair{name.substr(0, digits), *writer};
}

// Removes the temporary files of the targets whose prefixes are given that
// processes of this machine left when they died while writing.
void RemoveStaleTemporaries(const fs::path& folder, const std::set<std::string, std::less<>>& prefixes) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) return;
    for (const fs::directory_entry& entry : entries) {
        const std::string name = entry.path().filename().string();
        const auto temporary = TemporaryOfThisMachine(name);
        if (!temporary || !prefixes.contains(temporary->first)) continue;
        if (temporary->second == ::getpid() || !ProcessIsGone(temporary->second)) continue;
        if (!entry.is_regular_file(error) || entry.is_symlink(error)) continue;
        fs::remove(entry.path(), error);
    }
}

fs::path FolderOf(const fs::path& target) {
    fs::path folder = target.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

}  // namespace

const std::string& MachineNameForFiles() { return HostPart(); }

std::string SaveFailure::reason() const { return SystemErrorText(code); }

SaveFile::SaveFile(fs::path target, SaveSync sync) : target_(std::move(target)), sync_(sync) {}

SaveFile::~SaveFile() { cancel(); }

bool SaveFile::fail(SaveStep step, int code, const fs::path& file) {
    if (!failed_) failure_ = {step, code, file};
    failed_ = true;
    cancel();
    return false;
}

bool SaveFile::open() { return create(true); }

bool SaveFile::create(bool clearStale) {
    cancel();
    failed_ = false;
    const fs::path folder = FolderOf(target_);
    const std::string prefix = TemporaryPrefix(target_);
    if (clearStale) RemoveStaleTemporaries(folder, {prefix});
    written_ = sentToDisk_ = 0;
    const std::string stem = prefix + std::to_string(::getpid()) + "-" + HostPart() + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary_ = folder / (stem + RandomPart());
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd_ >= 0) break;
        if (errno != EEXIST) break;
    }
    if (fd_ < 0) {
        const int code = errno;
        const fs::path tried = std::exchange(temporary_, {});  // not ours to remove
        return fail(SaveStep::Create, code, tried);
    }
    struct stat existing {};
    if (::stat(target_.c_str(), &existing) == 0) ::fchmod(fd_, existing.st_mode & 07777);
    return true;
}

bool SaveFile::write(std::string_view bytes) {
    if (failed_ || fd_ < 0) return false;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(SaveStep::Write, errno, temporary_);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
        written_ += static_cast<std::uint64_t>(n);
    }
#ifdef __linux__
    // Starts the disk's writing of what came so far, without waiting for it;
    // commit's fsync still waits for all of it (and reports its errors).
    constexpr std::uint64_t kToDiskEvery = 8u << 20;
    if (sync_ == SaveSync::ToDisk && written_ - sentToDisk_ >= kToDiskEvery) {
        ::sync_file_range(fd_, static_cast<off_t>(sentToDisk_), static_cast<off_t>(written_ - sentToDisk_),
                          SYNC_FILE_RANGE_WRITE);
        sentToDisk_ = written_;
    }
#endif
    return true;
}

bool SaveFile::commit() { return close(true) && rename(); }

bool SaveFile::close(bool flush) {
    if (failed_ || fd_ < 0) {
        cancel();
        return false;
    }
    const int fd = fd_;
    fd_ = -1;
    if (flush && sync_ == SaveSync::ToDisk && ::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        return fail(SaveStep::Write, code, temporary_);
    }
    if (::close(fd) != 0) return fail(SaveStep::Write, errno, temporary_);
    return true;
}

bool SaveFile::rename() {
    if (failed_ || temporary_.empty()) return false;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return fail(SaveStep::Replace, errno, target_);
    temporary_.clear();
    return true;
}

void SaveFile::cancel() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

std::optional<SaveFailure> ReplaceFile(const fs::path& target, std::string_view content, SaveSync sync) {
    SaveFile file(target, sync);
    if (file.open() && file.write(content) && file.commit()) return std::nullopt;
    return file.failure();
}

std::optional<SaveFailure> ReplaceFiles(std::span<const FileContent> files) {
    std::map<fs::path, std::set<std::string, std::less<>>> prefixesByFolder;
    for (const FileContent& file : files) prefixesByFolder[FolderOf(file.target)].insert(TemporaryPrefix(file.target));
    for (const auto& [folder, prefixes] : prefixesByFolder) RemoveStaleTemporaries(folder, prefixes);

    // Each written and closed at once (a model's files would use up the
    // process's descriptors), flushed together, renamed last.
    std::vector<std::unique_ptr<SaveFile>> saves;
    saves.reserve(files.size());
    for (const FileContent& file : files) {
        saves.push_back(std::make_unique<SaveFile>(file.target));
        SaveFile& save = *saves.back();
        if (!(save.create(false) && save.write(file.content) && save.close(false))) return save.failure();
    }
    for (const auto& [folder, prefixes] : prefixesByFolder) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const int code = fd < 0 ? errno : (::syncfs(fd) == 0 ? 0 : errno);
        if (fd >= 0) ::close(fd);
        if (code != 0) return SaveFailure{SaveStep::Write, code, folder};
    }
    for (const auto& save : saves) {
        if (!save->rename()) return save->failure();
    }
    return std::nullopt;
}

}  // namespace cad
