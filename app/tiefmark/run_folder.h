#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace tiefmark {

// A folder of the run's own in the temporary folder
// ("tiefmark-KIND-PID-HOST-XXXXXXXX"), for plain files that live as long as the
// run: what the workers of `sheets` hand over, the profile files made from a
// table or model. It goes with the object, and also when SIGTERM, SIGINT or
// SIGHUP ends the program while the object lives: the signal then ends the
// worker processes made with RunWorker first, removes the folder and ends
// the program as it would have. One left by a run killed outright (kill -9,
// a power cut) is removed when the next run of this machine makes one, once
// no process of that number runs. Throws UsageError when the folder cannot
// be made.
class RunFolder {
public:
    explicit RunFolder(std::string_view kind);
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    int slot_ = -1;
};

// A folder of plain files or a file of the run's own (a drawing's lock file)
// that a termination signal removes too, until kept again with the slot this
// gives (-1 when all are taken: then the signal leaves it).
int RemoveOnTermination(const std::filesystem::path& path);
void KeepOnTermination(int slot);

// A worker process that writes into a RunFolder: a termination signal of
// this process ends it (SIGKILL) and waits for it before the folders go.
// Forgotten with ForgetWorker once waited for.
void RunWorker(pid_t worker);
void ForgetWorker(pid_t worker);

}  // namespace tiefmark
