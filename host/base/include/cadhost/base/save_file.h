#pragma once

// Files written whole or not at all. The bytes go to a hidden temporary file
// beside the target (".NAME.PID-HOST.XXXXXX": the writer's process and
// machine), which is flushed to the disk (unless SaveSync::None) and then
// renamed over the target, so that the target is always either the old file
// or the whole new one.
//
// The temporary file is removed on every way out that does not commit (an
// error, an exception, the object destroyed). One left behind by a process
// that died while writing (killed, a power cut) is removed by the next save
// of the same file, once no process of that number runs on this machine;
// temporary files of other machines sharing the folder are left alone.
//
// POSIX: not part of the Windows registrar's build of these helpers.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace cad {

enum class SaveStep {
    Create,   // the temporary file could not be made
    Write,    // writing, flushing or closing it failed
    Replace,  // renaming it over the target failed
};

struct SaveFailure {
    SaveStep step = SaveStep::Create;
    int code = 0;                // the system's error number
    std::filesystem::path file;  // the temporary file (Create, Write) or the target (Replace)

    std::string reason() const;  // SystemErrorText(code): why, for the user
};

// Whether committing waits until the bytes are on the disk before the
// rename. Files whose loss after a power cut costs nothing (a cache, a run's
// throw-away registry) need not wait; the rename still makes the file
// appear whole or not at all.
enum class SaveSync {
    ToDisk,  // flushed to the disk (fsync), then renamed
    None,    // renamed as soon as written
};

struct FileContent;

class SaveFile {
public:
    explicit SaveFile(std::filesystem::path target, SaveSync sync = SaveSync::ToDisk);
    ~SaveFile();  // removes the temporary file unless committed
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    // Clears stale temporary files of the target and makes this one. The new
    // file gets the permissions of the one it replaces, else the user's
    // default (0644 less the umask).
    bool open();
    // Appends bytes; false (and nothing more is written) once a write failed.
    bool write(std::string_view bytes);
    // Flushes, closes and renames over the target. False when anything
    // failed since open(); the temporary file is gone then.
    bool commit();
    // Drops what was written; the target stays as it was.
    void cancel();

    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& temporaryFile() const { return temporary_; }
    // The first failure; meaningful after a call gave false.
    const SaveFailure& failure() const { return failure_; }

private:
    friend std::optional<SaveFailure> ReplaceFiles(std::span<const FileContent> files);

    // The steps of open() and commit(), apart for a batch of files.
    bool create(bool clearStale);
    bool close(bool flush);
    bool rename();
    bool fail(SaveStep step, int code, const std::filesystem::path& file);

    std::filesystem::path target_;
    SaveSync sync_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    bool failed_ = false;
    SaveFailure failure_;
    // Bytes written so far, and up to where the disk was asked to take them
    // (a large file goes to the disk while the rest is made, so that the
    // flush at the end waits for little).
    std::uint64_t written_ = 0;
    std::uint64_t sentToDisk_ = 0;
};

// This machine's name as temporary files carry it (".NAME.PID-HOST.XXXXXX"):
// at most 32 characters, each a letter, digit, '-', '.' or '_'. Whoever
// leaves files of a process in a folder other machines may share names them
// so, to tell whose process number it is.
const std::string& MachineNameForFiles();

// The whole new content of `target`, written through a SaveFile; nothing on
// success, else what failed.
std::optional<SaveFailure> ReplaceFile(const std::filesystem::path& target, std::string_view content,
                                       SaveSync sync = SaveSync::ToDisk);

struct FileContent {
    std::filesystem::path target;
    std::string_view content;
};

// Many files, each written whole or not at all as ReplaceFile writes one, at
// the cost of a few: each folder is looked through for stale temporary files
// once, all files reach the disk with one flush of their file systems, and
// only then are they renamed over their targets, so that a failure while
// writing leaves every target as it was. (Two thousand profile files of a
// model: a fraction of a second instead of a flush and a folder scan each.)
// Nothing on success, else the first failure.
std::optional<SaveFailure> ReplaceFiles(std::span<const FileContent> files);

}  // namespace cad
