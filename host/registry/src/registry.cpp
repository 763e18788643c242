/*
 * Opens, creates, changes and deletes keys in registry hives kept as export-format text, one file
 * per hive in a folder. An opened key carries its own snapshot of values and sub-key names, so
 * reads never go back to the file. A write goes through Modify, which locks, loads the hive
 * afresh, changes one key, replaces the file and renews the snapshot. With a RegistryMemory the
 * same changes land in hives shared in memory and no file is written. Opening a key of the machine
 * hive can also mix in a second folder, which is only read here.
 */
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

#include "cadhost/base/save_file.h"
#include "cadhost/base/strings.h"
#include "cadhost/base/system_error.h"
#include "hive_file.h"

namespace cad {

// Serves both as the root name in messages and as the stem of the file name in Registry::hiveFile,
// so a changed name would point at another file.
std::string_view HiveName(Hive hive) { return hive == Hive::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER"; }

namespace detail {

struct RegistryMemory;

// The state behind one open key. Its values and sub-key names are copies: a change made through
// another key shows up here only after this key itself writes, or after it is opened anew.
struct RegistryKeyState {
    // Shared with the Registry, so an open key keeps the in-memory hives alive after the Registry
    // is gone.
    std::shared_ptr<RegistryMemory> memory;  // null: the hive file
    std::filesystem::path hiveFile;
    Hive hive = Hive::CurrentUser;
    // In the caller's spelling; lookups fold the names, while `path` has the spelling found in the
    // hive.
    std::vector<std::string> names;  // path split into key names
    std::string path;                // as stored
    // Set by createKey alone; keys from openKey refuse writes.
    bool writable = false;
    std::vector<HiveValue> values;
    std::vector<std::string> subKeys;
    // Filled by failed writes; reads report by status alone, and a success leaves the last text in
    // place.
    std::string message;
};

// A default-made Failure means success, which is why the functions below end with `return {}`.
struct Failure {
    RegistryStatus status = RegistryStatus::Ok;
    std::string message;
};

// The hives of an in-memory registry, as read from its folder when it was
// made (and why one could not be read: each operation on it fails so, as
// on the file).
struct RegistryMemory {
    // Both arrays are indexed by slot(). loaded[i] tells whether hives[i] may be used and has to
    // be checked first.
    HiveData hives[2];
    Failure loaded[2];

    static std::size_t slot(Hive hive) { return hive == Hive::LocalMachine ? 0 : 1; }
};

}  // namespace detail

namespace {

using detail::Failure;

// A read-only file system counts as denied access. Several callers turn NotFound into Error,
// because to the user of a key NotFound means a missing key, not a missing file or folder.
RegistryStatus StatusOfErrno(int error) {
    if (error == EACCES || error == EPERM || error == EROFS) return RegistryStatus::AccessDenied;
    if (error == ENOENT) return RegistryStatus::NotFound;
    return RegistryStatus::Error;
}

// Loads a hive file; a missing file is an empty hive.
Failure LoadHive(const std::filesystem::path& file, cad::Hive which, detail::HiveData& hive) {
    // Set up before the early return, so that the empty hive of a missing file carries its name as
    // well.
    hive = detail::HiveData{};
    hive.hiveName = std::string(HiveName(which));
    std::error_code missing;
    // Only a definite "not there" makes an empty hive. If the check itself fails, `missing` is set
    // and the open below reports the cause; taking such a file as empty would let the next write
    // replace its whole content.
    if (!std::filesystem::exists(file, missing) && !missing) return {};
    // Tested first because opening a directory as a stream can succeed.
    if (std::filesystem::is_directory(file, missing))
        return {RegistryStatus::Error, file.string() + ": ist ein Ordner, keine Registrierungsdatei"};
    // The stream need not set errno, so it is cleared here; if it is still 0 after a failed open,
    // EIO stands in.
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        int error = errno != 0 ? errno : EIO;
        // The file can vanish between the check and the open. That ENOENT becomes Error, as
        // NotFound would read as a missing key.
        return {StatusOfErrno(error) == RegistryStatus::NotFound ? RegistryStatus::Error : StatusOfErrno(error),
                file.string() + ": kann nicht gelesen werden: " + SystemErrorText(error)};
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return {RegistryStatus::Error, file.string() + ": kann nicht gelesen werden: " + SystemErrorText(errno)};
    detail::ParseError error;
    // After a failure `hive` must not be used; callers look at the returned status first.
    if (!detail::ParseHive(text.str(), hive, error)) {
        return {RegistryStatus::Error, file.string() + ":" + std::to_string(error.line) + ": " + error.what};
    }
    return {};
}

// The folder's own hive as it stands: the one in memory, or the file read
// into `read`.
const detail::HiveData& LoadOwnHive(const detail::RegistryKeyState& state, detail::HiveData& read, Failure& failure) {
    // In memory the failure noted at loading is handed out again, without touching the disk. The
    // result refers either to the shared hive or to `read`, so `read` must live as long as the
    // result is used.
    if (state.memory) {
        const std::size_t slot = detail::RegistryMemory::slot(state.hive);
        failure = state.memory->loaded[slot];
        return state.memory->hives[slot];
    }
    failure = LoadHive(state.hiveFile, state.hive, read);
    return read;
}

// Replaces the hive file with the text: whole or not at all.
Failure WriteHiveFile(const std::filesystem::path& file, const std::string& text) {
    const std::optional<SaveFailure> failed = ReplaceFile(file, text);
    if (!failed) return {};
    const std::string why =
        failed->file.string() +
        (failed->step == SaveStep::Replace ? ": kann nicht ersetzt werden: " : ": kann nicht geschrieben werden: ") +
        SystemErrorText(failed->code);
    // Failing to write the content is a plain Error whatever the code says; only the other steps
    // map the code to a finer status.
    if (failed->step == SaveStep::Write) return {RegistryStatus::Error, why};
    const RegistryStatus status = StatusOfErrno(failed->code);
    // ENOENT while creating means that the folder is gone, not that a key is missing.
    return {failed->step == SaveStep::Create && status == RegistryStatus::NotFound ? RegistryStatus::Error : status,
            why};
}

// Holds the advisory lock of one hive file for a read-modify-write.
class HiveLock {
public:
    // Locks a separate file beside the hive, because saving replaces the hive file and a lock on
    // that would stay with the replaced one. The lock file is left in place afterwards: removing
    // it could let two processes lock different files. Nothing is thrown for a failed lock, so
    // callers must check failure() before they read the hive.
    explicit HiveLock(const std::filesystem::path& hiveFile) {
        std::filesystem::path lockFile = hiveFile;
        lockFile += ".lock";
        // O_CLOEXEC keeps the descriptor out of programs started meanwhile, which would otherwise
        // share the lock.
        fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            int error = errno;
            failure_ = {StatusOfErrno(error) == RegistryStatus::NotFound ? RegistryStatus::Error : StatusOfErrno(error),
                        lockFile.string() + ": kann nicht geöffnet werden: " + SystemErrorText(error)};
            return;
        }
        // Waits without limit for another holder; a signal only restarts the wait. Since flock
        // belongs to the opened file, a second HiveLock on the same hive in the same thread would
        // wait for itself forever.
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            int error = errno;
            failure_ = {RegistryStatus::Error,
                        lockFile.string() + ": kann nicht gesperrt werden: " + SystemErrorText(error)};
            ::close(fd_);
            // Tells the destructor that there is nothing to release.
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
    // A copy would unlock and close the same descriptor twice.
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;
    const Failure& failure() const { return failure_; }

private:
    int fd_ = -1;
    Failure failure_;
};

// Rebuilds the path in the spelling stored in the hive: asked for "software\ACME" where the keys
// were created as "Software" and "Acme", it gives "Software\Acme". Every name must exist, as at()
// throws otherwise; no names give an empty path.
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

// The key must exist in `hive`, since the result of find is used unchecked; callers find or create
// it first. Everything is copied, so the snapshot outlasts a hive that was loaded only for one
// call. Sub-keys come out ordered by folded name.
void TakeSnapshot(const detail::HiveData& hive, detail::RegistryKeyState& state) {
    const detail::HiveKey* key = hive.find(state.names);
    state.path = StoredPath(hive, state.names);
    state.values = key->values;
    state.subKeys.clear();
    for (const auto& [folded, sub] : key->subKeys) state.subKeys.push_back(sub->name);
}

// Applies `change` to the state's key, stores the hive and renews the snapshot. The hive is loaded
// under the lock and not taken from the snapshot, so changes made by others since the key was
// opened are kept. findOrCreate brings the key back if it was deleted meanwhile. On failure the
// message goes into the state and the snapshot stays as it was.
template <class Change>
RegistryStatus Modify(detail::RegistryKeyState& state, Change change) {
    if (state.memory) {
        const std::size_t slot = detail::RegistryMemory::slot(state.hive);
        if (const Failure& loaded = state.memory->loaded[slot]; loaded.status != RegistryStatus::Ok) {
            state.message = loaded.message;
            return loaded.status;
        }
        detail::HiveData& hive = state.memory->hives[slot];
        change(hive.findOrCreate(state.names));
        TakeSnapshot(hive, state);
        return RegistryStatus::Ok;
    }
    // Held until return, so load, change and write form one step for everyone using this lock.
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
    Failure written = WriteHiveFile(state.hiveFile, detail::WriteHive(hive));
    if (written.status != RegistryStatus::Ok) {
        state.message = written.message;
        return written.status;
    }
    // Only after a successful write, so the key does not show a value that never reached the file.
    TakeSnapshot(hive, state);
    return RegistryStatus::Ok;
}

// The value of that name and kind in the key's snapshot, or nothing and why.
const detail::HiveValue* FindValue(const detail::RegistryKeyState& state, std::string_view name,
                                   detail::HiveValue::Kind kind, RegistryStatus& status) {
    // Names match by folded form, so "Width" finds "WIDTH". The first match decides: if its kind
    // differs, the answer is WrongType and the search ends. The returned pointer leads into
    // state.values and is valid until the next snapshot.
    const std::string folded = detail::FoldName(name);
    for (const detail::HiveValue& stored : state.values) {
        if (detail::FoldName(stored.name) != folded) continue;
        status = stored.kind == kind ? RegistryStatus::Ok : RegistryStatus::WrongType;
        return status == RegistryStatus::Ok ? &stored : nullptr;
    }
    status = RegistryStatus::NotFound;
    return nullptr;
}

// Adds to a key's snapshot what the machine's key of the same path holds
// and the folder's lacks.
void OverlayMachineKey(const detail::HiveKey& machine, detail::RegistryKeyState& state) {
    // The folder's value wins even if its kind differs: a Dword "Size" there hides a Text "size"
    // of the machine. What is added goes behind the folder's own values.
    for (const detail::HiveValue& value : machine.values) {
        const std::string folded = detail::FoldName(value.name);
        const bool shadowed = std::any_of(state.values.begin(), state.values.end(), [&](const detail::HiveValue& own) {
            return detail::FoldName(own.name) == folded;
        });
        if (!shadowed) state.values.push_back(value);
    }
    std::map<std::string, std::string> names;  // by folded name: the registry's order
    // emplace keeps the first entry, so the folder's spelling must go in before the machine's.
    // "Acme" here with "ACME" and "Beta" there gives "Acme", "Beta".
    for (const std::string& name : state.subKeys) names.emplace(detail::FoldName(name), name);
    for (const auto& [folded, sub] : machine.subKeys) names.emplace(folded, sub->name);
    state.subKeys.clear();
    for (const auto& [folded, name] : names) state.subKeys.push_back(name);
}

// %NAME% replaced by the environment variable NAME where it is set.
std::string ExpandEnvironmentReferences(std::string_view text) {
    // With HOME set to /home/u, "%HOME%/x" becomes "/home/u/x". An unset name, an empty "%%" and a
    // lone percent sign, as in "100%", stay as they are. Inserted values are not scanned again.
    std::string expanded;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('%', at);
        // Without an opening percent sign `close` becomes npos too, so the one test below covers
        // both cases.
        const std::size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
        if (close == std::string_view::npos) break;
        expanded.append(text.substr(at, open - at));
        const std::string name(text.substr(open + 1, close - open - 1));
        const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
        if (value)
            expanded += value;
        else
            expanded.append(text.substr(open, close - open + 1));
        // Also skips the closing sign of a reference left unreplaced, so that it cannot open the
        // next one.
        at = close + 1;
    }
    expanded.append(text.substr(std::min(at, text.size())));
    return expanded;
}

// Names, texts and paths with CR or LF are refused before a hive is touched, as the hive text
// cannot hold them.
bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

// path() and message() return references; a closed key needs something lasting to refer to.
const std::string kEmpty;

}  // namespace

// The special members stand here because unique_ptr needs the complete RegistryKeyState to destroy
// it.
RegistryKey::RegistryKey() = default;
RegistryKey::RegistryKey(std::unique_ptr<detail::RegistryKeyState> state) : state_(std::move(state)) {}
RegistryKey::RegistryKey(RegistryKey&&) noexcept = default;
RegistryKey& RegistryKey::operator=(RegistryKey&&) noexcept = default;
RegistryKey::~RegistryKey() = default;

// A key is open exactly while it owns a state, so a moved-from key counts as closed.
bool RegistryKey::isOpen() const { return state_ != nullptr; }
// Nothing is left to flush, as every write has already been stored when it returns.
void RegistryKey::close() { state_.reset(); }
// A closed key also answers CurrentUser; isOpen() tells the difference.
Hive RegistryKey::hive() const { return state_ ? state_->hive : Hive::CurrentUser; }
const std::string& RegistryKey::path() const { return state_ ? state_->path : kEmpty; }
const std::string& RegistryKey::message() const { return state_ ? state_->message : kEmpty; }

// Records the outcome and turns it into the success flag, so methods can end with `return
// done(...)`. Const reads record theirs too.
bool RegistryKey::done(RegistryStatus status) const {
    status_ = status;
    return status == RegistryStatus::Ok;
}

// Meant for counting up from 0 until NotFound: with three sub-keys, 0 to 2 give names and 3 ends
// the loop. The closed key is ruled out first, before the state is used.
std::optional<std::string> RegistryKey::subKeyName(std::size_t index) const {
    const RegistryStatus found = !state_                           ? RegistryStatus::Error
                                 : index >= state_->subKeys.size() ? RegistryStatus::NotFound
                                                                   : RegistryStatus::Ok;
    if (!done(found)) return std::nullopt;
    return state_->subKeys[index];
}

// A closed key gives an empty list; unlike subKeyName, the recorded status stays untouched.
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

// Accepts only plain text values; the raw string types give WrongType here and are left to
// readText. A text longer than maxChars is refused with TooLarge, not cut, and one of exactly
// maxChars passes. The length is what Utf16Length counts, not the bytes of the string.
std::optional<std::string> RegistryKey::readString(std::string_view name, std::size_t maxChars) const {
    // Stays Error if the key is closed, because FindValue is then not called.
    RegistryStatus found = RegistryStatus::Error;
    const detail::HiveValue* stored = state_ ? FindValue(*state_, name, detail::HiveValue::Kind::Text, found) : nullptr;
    if (stored && Utf16Length(stored->text) > maxChars) found = RegistryStatus::TooLarge;
    if (!done(found)) return std::nullopt;
    return stored->text;
}

// Looks for a plain text first and, on WrongType, looks the name up again as a raw value to
// decode. A Dword, or raw bytes that hold no text, ends as WrongType.
std::optional<std::string> RegistryKey::readText(std::string_view name, std::size_t maxChars) const {
    RegistryStatus found = RegistryStatus::Error;
    std::optional<std::string> text;
    if (state_) {
        if (const detail::HiveValue* stored = FindValue(*state_, name, detail::HiveValue::Kind::Text, found)) {
            text = stored->text;
        } else if (found == RegistryStatus::WrongType) {
            // This second search overwrites `found` with Ok for a raw value, which is why
            // WrongType has to be put back when decoding gives nothing.
            const detail::HiveValue* raw = FindValue(*state_, name, detail::HiveValue::Kind::Raw, found);
            if (const auto decoded = raw ? detail::RawStringText(raw->raw) : std::nullopt)
                text = decoded->expandable ? ExpandEnvironmentReferences(decoded->text) : decoded->text;
            else
                found = RegistryStatus::WrongType;
        }
    }
    // Measured after expansion, since the limit concerns the text handed out.
    if (text && Utf16Length(*text) > maxChars) found = RegistryStatus::TooLarge;
    if (!done(found)) return std::nullopt;
    return text;
}

// No conversion takes place: a text value "5" gives WrongType.
std::optional<std::uint32_t> RegistryKey::readDword(std::string_view name) const {
    RegistryStatus found = RegistryStatus::Error;
    const detail::HiveValue* stored =
        state_ ? FindValue(*state_, name, detail::HiveValue::Kind::Dword, found) : nullptr;
    // Ok is set only together with a non-null pointer, so `stored` can be used after this check.
    if (!done(found)) return std::nullopt;
    return stored->dword;
}

// A guard more than a query: a refusal records status and message. Success leaves the status
// alone, as the write that follows records its own.
bool RegistryKey::writable() {
    if (!state_) return done(RegistryStatus::Error);
    if (!state_->writable) {
        state_->message = "Schlüssel \"" + state_->path + "\" ist nur zum Lesen geöffnet";
        return done(RegistryStatus::AccessDenied);
    }
    return true;
}

bool RegistryKey::writeString(std::string_view name, std::string_view value) {
    if (!writable()) return false;
    if (HasLineBreak(name) || HasLineBreak(value)) {
        state_->message =
            "Wert \"" + std::string(name) + "\": ein Zeilenumbruch kann in einem Textwert nicht gespeichert werden";
        return done(RegistryStatus::Error);
    }
    return done(Modify(*state_, [&](detail::HiveKey& key) {
        detail::HiveValue& slot = key.valueForWriting(name);
        // Set along with the text, because the value may have had another kind before.
        slot.kind = detail::HiveValue::Kind::Text;
        slot.text = std::string(value);
    }));
}

bool RegistryKey::writeDword(std::string_view name, std::uint32_t value) {
    if (!writable()) return false;
    // Only the name needs the check; a number holds no line break.
    if (HasLineBreak(name)) {
        state_->message = "ein Zeilenumbruch kann in einem Wertnamen nicht gespeichert werden";
        return done(RegistryStatus::Error);
    }
    return done(Modify(*state_, [&](detail::HiveKey& key) {
        detail::HiveValue& slot = key.valueForWriting(name);
        slot.kind = detail::HiveValue::Kind::Dword;
        slot.dword = value;
    }));
}

Registry::Registry(std::filesystem::path folder) : Registry(std::move(folder), MachineRegistryFolder()) {}

Registry::Registry(std::filesystem::path folder, std::filesystem::path machineFolder)
    : folder_(std::move(folder)), machineFolder_(std::move(machineFolder)) {
    // With both folders the same, openKey would read one file twice and overlay the hive with
    // itself. The comparison is by spelling, so "/a/./b" equals "/a/b", but symbolic links are not
    // followed.
    if (!machineFolder_.empty() && machineFolder_.lexically_normal() == folder_.lexically_normal())
        machineFolder_.clear();
}

Registry Registry::inMemoryCopy(std::filesystem::path folder) {
    return inMemoryCopy(std::move(folder), MachineRegistryFolder());
}

// Reads both hives once; later changes stay in memory and are seen by keys opened or created
// afterwards. An unreadable hive does not fail here but on use. The machine folder is not copied:
// openKey goes on reading its file.
Registry Registry::inMemoryCopy(std::filesystem::path folder, std::filesystem::path machineFolder) {
    Registry registry(std::move(folder), std::move(machineFolder));
    registry.memory_ = std::make_shared<detail::RegistryMemory>();
    for (Hive hive : {Hive::LocalMachine, Hive::CurrentUser}) {
        const std::size_t slot = detail::RegistryMemory::slot(hive);
        registry.memory_->loaded[slot] = LoadHive(registry.hiveFile(hive), hive, registry.memory_->hives[slot]);
    }
    return registry;
}

std::filesystem::path Registry::hiveFile(Hive hive) const { return folder_ / (std::string(HiveName(hive)) + ".reg"); }

// Returns a closed key, so callers can record a failure and return it in one statement. Success
// sets only the status, so message_ keeps the text of the last failure.
RegistryKey Registry::fail(RegistryStatus status, std::string message) const {
    status_ = status;
    message_ = std::move(message);
    return {};
}

// Gives a read-only key, found in the folder's own hive, in the machine folder's, or in both. No
// lock is taken: the file is replaced as a whole, so a reader gets either the old or the new hive.
RegistryKey Registry::openKey(Hive which, std::string_view path) const {
    auto state = std::make_unique<detail::RegistryKeyState>();
    state->memory = memory_;
    state->hiveFile = hiveFile(which);
    state->hive = which;
    // Must outlive `hive`, which may refer to it.
    detail::HiveData read;
    Failure loaded;
    const detail::HiveData& hive = LoadOwnHive(*state, read, loaded);
    if (loaded.status != RegistryStatus::Ok) return fail(loaded.status, loaded.message);
    state->names = detail::HiveData::splitPath(path);
    const detail::HiveKey* own = hive.find(state->names);
    detail::HiveData machineHive;
    const detail::HiveKey* machine = nullptr;
    // A machine hive that exists but cannot be read fails the call, even if the folder itself has
    // the key.
    if (which == Hive::LocalMachine && !machineFolder_.empty()) {
        loaded = LoadHive(machineFolder_ / hiveFile(which).filename(), which, machineHive);
        if (loaded.status != RegistryStatus::Ok) return fail(loaded.status, loaded.message);
        machine = machineHive.find(state->names);
    }
    if (own == nullptr && machine == nullptr) {
        return fail(RegistryStatus::NotFound,
                    std::string(HiveName(which)) + "\\" + std::string(path) + ": Schlüssel nicht vorhanden");
    }
    // The folder's key is the base if there is one, and its spelling of the path is kept; the
    // machine's key then only fills gaps.
    TakeSnapshot(own != nullptr ? hive : machineHive, *state);
    if (own != nullptr && machine != nullptr) OverlayMachineKey(*machine, *state);
    status_ = RegistryStatus::Ok;
    return RegistryKey(std::move(state));
}

// Removes a key with everything beneath it, in the folder's own hive only. A key found only in the
// machine folder gives NotFound, and one present in both can still be opened afterwards. Keys
// already open keep their snapshots.
bool Registry::deleteKey(Hive which, std::string_view path) {
    auto refuse = [this](RegistryStatus status, std::string message) {
        fail(status, std::move(message));
        return false;
    };
    const std::vector<std::string> names = detail::HiveData::splitPath(path);
    // The root has no parent to erase it from. Empty names are skipped, so a path of backslashes
    // alone ends here too.
    if (names.empty()) return refuse(RegistryStatus::Error, "the root of a hive cannot be deleted");
    const std::filesystem::path file = hiveFile(which);
    const std::string missing = std::string(HiveName(which)) + "\\" + std::string(path) + ": no such key";
    // The parent's map owns the key, so erasing the entry there frees the whole subtree. For a
    // path of one name this list is empty and stands for the root.
    const std::vector<std::string> parent(names.begin(), names.end() - 1);
    if (memory_) {
        const std::size_t slot = detail::RegistryMemory::slot(which);
        const Failure& loaded = memory_->loaded[slot];
        if (loaded.status != RegistryStatus::Ok) return refuse(loaded.status, loaded.message);
        detail::HiveData& hive = memory_->hives[slot];
        if (hive.find(names) == nullptr) return refuse(RegistryStatus::NotFound, missing);
        // Creates nothing, as the find above has shown that the whole path exists; it is used here
        // for its non-const result.
        hive.findOrCreate(parent).subKeys.erase(detail::FoldName(names.back()));
        status_ = RegistryStatus::Ok;
        return true;
    }
    std::error_code error;
    // Checked before locking, because HiveLock would create a lock file where there is nothing to
    // delete.
    if (!std::filesystem::exists(file, error)) return refuse(RegistryStatus::NotFound, missing);
    HiveLock lock(file);
    if (lock.failure().status != RegistryStatus::Ok) return refuse(lock.failure().status, lock.failure().message);
    detail::HiveData hive;
    Failure loaded = LoadHive(file, which, hive);
    if (loaded.status != RegistryStatus::Ok) return refuse(loaded.status, loaded.message);
    if (hive.find(names) == nullptr) return refuse(RegistryStatus::NotFound, missing);
    hive.findOrCreate(parent).subKeys.erase(detail::FoldName(names.back()));
    Failure written = WriteHiveFile(file, detail::WriteHive(hive));
    if (written.status != RegistryStatus::Ok) return refuse(written.status, written.message);
    status_ = RegistryStatus::Ok;
    return true;
}

// Opens the key for writing and makes it, with its parents, if it is absent.
RegistryKey Registry::createKey(Hive which, std::string_view path) {
    if (HasLineBreak(path))
        return fail(RegistryStatus::Error, "ein Zeilenumbruch kann in einem Schlüsselpfad nicht gespeichert werden");
    auto state = std::make_unique<detail::RegistryKeyState>();
    state->memory = memory_;
    state->hiveFile = hiveFile(which);
    state->hive = which;
    state->names = detail::HiveData::splitPath(path);
    state->writable = true;
    // 512 names pass, 513 are refused. A deeper key would also be refused when the hive is read,
    // so it must not get into the file.
    if (state->names.size() > detail::kMaxKeyDepth) {
        return fail(RegistryStatus::Error,
                    "Schlüsselpfad tiefer als " + std::to_string(detail::kMaxKeyDepth) + " Ebenen");
    }
    if (memory_) {
        // The empty change is enough: Modify itself creates the key and takes the snapshot.
        const RegistryStatus made = Modify(*state, [](detail::HiveKey&) {});
        if (made != RegistryStatus::Ok) return fail(made, state->message);
        status_ = RegistryStatus::Ok;
        return RegistryKey(std::move(state));
    }
    std::error_code error;
    // Must come before the lock, whose file lies in this folder.
    std::filesystem::create_directories(folder_, error);
    if (error) {
        return fail(error == std::errc::permission_denied ? RegistryStatus::AccessDenied : RegistryStatus::Error,
                    folder_.string() + ": kann nicht angelegt werden: " + SystemErrorText(error));
    }

    HiveLock lock(state->hiveFile);
    if (lock.failure().status != RegistryStatus::Ok) return fail(lock.failure().status, lock.failure().message);
    detail::HiveData hive;
    Failure loaded = LoadHive(state->hiveFile, which, hive);
    if (loaded.status != RegistryStatus::Ok) return fail(loaded.status, loaded.message);
    // Opening an existing key leaves the file unwritten; Modify would write it every time.
    if (hive.find(state->names) == nullptr) {
        hive.findOrCreate(state->names);
        Failure written = WriteHiveFile(state->hiveFile, detail::WriteHive(hive));
        if (written.status != RegistryStatus::Ok) return fail(written.status, written.message);
    }
    // Shows the folder's own hive only; unlike openKey, nothing of the machine folder is mixed in.
    TakeSnapshot(hive, *state);
    status_ = RegistryStatus::Ok;
    return RegistryKey(std::move(state));
}

// The first usable setting wins: CADHOST_REGISTRY as given, then XDG_CONFIG_HOME, then HOME.
std::filesystem::path DefaultRegistryFolder() {
    if (const char* folder = std::getenv("CADHOST_REGISTRY"); folder != nullptr && *folder != '\0') {
        return folder;
    }
    // The XDG rules have relative paths ignored, hence the test for a leading slash.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/') {
        return std::filesystem::path(config) / "cadhost" / "registry";
    }
    const char* home = std::getenv("HOME");
    // Without HOME the folder is relative to the current directory.
    std::filesystem::path base = home != nullptr && *home != '\0' ? home : ".";
    return base / ".config" / "cadhost" / "registry";
}

std::filesystem::path MachineRegistryFolder() {
    // Set but empty counts too: the empty path switches the machine folder off, whereas an empty
    // CADHOST_REGISTRY is ignored.
    if (const char* folder = std::getenv("CADHOST_MACHINE_REGISTRY"); folder != nullptr) return folder;
    // The library lies in <prefix>/lib, lib/<multiarch> or lib/<package>;
    // the host's data in <prefix>/share/cadhost.
    Dl_info info{};
    // Asks the loader which binary contains this very function, to find the place of installation.
    if (!dladdr(reinterpret_cast<void*>(&MachineRegistryFolder), &info) || info.dli_fname == nullptr) return {};
    std::error_code error;
    std::filesystem::path prefix = std::filesystem::weakly_canonical(info.dli_fname, error).parent_path();
    // From /opt/cad/lib/pkg/ the search tries that folder, /opt/cad/lib and /opt/cad, which is why
    // three steps suffice. The count also ends the loop at "/", whose parent is "/" again.
    for (int up = 0; up < 3 && !prefix.empty(); ++up, prefix = prefix.parent_path()) {
        if (!std::filesystem::is_directory(prefix / "share" / "cadhost", error)) continue;
        // A prefix of /usr leads to /var/lib/cadhost/registry, while /opt/cad keeps its data below
        // itself in /opt/cad/var/lib/cadhost/registry.
        const std::filesystem::path root = prefix.filename() == "usr" ? prefix.parent_path() : prefix;
        return root / "var" / "lib" / "cadhost" / "registry";
    }
    // An empty path means no machine folder, and openKey then uses the folder's own hive alone.
    return {};
}

}  // namespace cad
