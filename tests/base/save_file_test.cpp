/*
 * Tests that saving swaps in a whole new file or leaves the old one untouched, for single files
 * and for batches. Forked child processes play the writers that crash or are still busy, since
 * only a real process can leave a temporary file behind with its owner dead or alive. Each test
 * then compares the target's content and the folder's entries with what should remain.
 */
#include "cadhost/base/save_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

// A file that cannot be opened reads as empty text, so a missing file shows up as a mismatch
// wherever content is expected.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Names of the folder's entries other than `except`.
std::vector<std::string> Others(const fs::path& folder, const std::string& except) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename() != except) names.push_back(entry.path().filename().string());
    }
    return names;
}

// A child process that opens a SaveFile of `target`, writes, and then dies
// by SIGKILL (dies = true) or waits until its pipe closes. Gives its id.
pid_t StartWriter(const fs::path& target, bool dies, int& keepAlive) {
    // Through the first pipe the child reports that its temporary file is written; the second
    // holds the child until the parent closes its end.
    int ready[2], hold[2];
    if (::pipe(ready) != 0 || ::pipe(hold) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        ::close(hold[1]);
        cad::SaveFile file(target);
        const bool ok = file.open() && file.write("half a drawing");
        char byte = ok ? '1' : '0';
        // Reported before the kill, so the parent goes on only when the temporary file already
        // exists.
        if (::write(ready[1], &byte, 1) != 1) std::_Exit(2);
        if (dies) ::raise(SIGKILL);
        // The read returns 0 once no write end is open, which is why the child closed its own copy
        // above.
        while (::read(hold[0], &byte, 1) > 0) {}
        std::_Exit(0);  // without unwinding: the temporary file stays as a crash leaves it
    }
    ::close(ready[1]);
    ::close(hold[0]);
    char byte = 0;
    // A child that ends early closes the pipe without a byte, so the read gives 0 and the caller
    // gets -1.
    const bool started = ::read(ready[0], &byte, 1) == 1 && byte == '1';
    ::close(ready[0]);
    // The caller must close this descriptor; a waiting writer lives until then.
    keepAlive = hold[1];
    return started ? child : -1;
}

TEST(SaveFile, ReplacesTheWholeFileAndKeepsItsPermissions) {
    TempFolder folder;
    const fs::path target = folder.write("plan.dxf", "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    // The replace functions return an error or nothing, so false means success.
    EXPECT_FALSE(cad::ReplaceFile(target, "new content"));
    EXPECT_EQ(ReadAll(target), "new content");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions and the special bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_TRUE(Others(folder.path(), "plan.dxf").empty());

    cad::SaveFile file(folder.path() / "new.dxf");
    ASSERT_TRUE(file.open());
    EXPECT_EQ(file.temporaryFile().parent_path(), folder.path());
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(file.temporaryFile().filename().string().rfind(".new.dxf." + std::to_string(::getpid()) + "-", 0), 0u)
        << "hidden, named after the target and the writer";
    ASSERT_TRUE(file.write("a") && file.write("b"));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(ReadAll(folder.path() / "new.dxf"), "ab");
}

TEST(SaveFile, EveryFailureLeavesTheTargetAsItWasAndNoTemporaryFile) {
    TempFolder folder;
    const fs::path target = folder.write("plan.dxf", "old");

    {
        cad::SaveFile dropped(target);  // as when an exception ends the writing
        ASSERT_TRUE(dropped.open() && dropped.write("new"));
    }
    cad::SaveFile cancelled(target);
    ASSERT_TRUE(cancelled.open() && cancelled.write("new"));
    cancelled.cancel();
    // After a cancel, commit has to refuse rather than put a partial file in place.
    EXPECT_FALSE(cancelled.commit());

    const auto missing = cad::ReplaceFile(folder.path() / "gone" / "plan.dxf", "new");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->step, cad::SaveStep::Create);
    EXPECT_EQ(missing->code, ENOENT);

    fs::create_directory(folder.path() / "folder.dxf");
    // A folder in the target's place does not hinder creating or writing the temporary file, so
    // only the last step fails.
    const auto overFolder = cad::ReplaceFile(folder.path() / "folder.dxf", "new");
    ASSERT_TRUE(overFolder);
    EXPECT_EQ(overFolder->step, cad::SaveStep::Replace);
    EXPECT_EQ(overFolder->file, folder.path() / "folder.dxf");
    EXPECT_FALSE(overFolder->reason().empty());

    // A write that fails (the file size limit stands in for a full disk).
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The limit is set in a child because it holds for the whole process, and a lowered hard limit
    // cannot be raised again without privileges. With SIGXFSZ ignored, the write of 20 bytes
    // against a limit of 4 fails with EFBIG instead of killing the child.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4, 4};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const auto failed = cad::ReplaceFile(target, "more than four bytes");
        // A failed check in the child would not reach the parent's test result, so the outcome
        // travels as the exit code.
        std::_Exit(failed && failed->step == cad::SaveStep::Write && failed->code == EFBIG ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    EXPECT_EQ(ReadAll(target), "old");
    // The cancelled object still exists here, so its temporary file must have gone at cancel and
    // not in the destructor.
    EXPECT_EQ(Others(folder.path(), "plan.dxf"), std::vector<std::string>{"folder.dxf"});
}

TEST(SaveFile, TheNextSaveClearsWhatADeadWriterLeftAndNothingElse) {
    TempFolder folder;
    const fs::path target = folder.write("plan.dxf", "old");
    // A writer still at work, whose file must stay.
    int running = -1;
    const pid_t alive = StartWriter(target, false, running);
    ASSERT_GT(alive, 0);
    const std::vector<std::string> working = Others(folder.path(), "plan.dxf");
    ASSERT_EQ(working.size(), 1u);

    int unused = -1;
    const pid_t killed = StartWriter(target, true, unused);
    ASSERT_GT(killed, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    std::vector<std::string> left = Others(folder.path(), "plan.dxf");
    // Two temporary files of the same target are present now; taking out the running writer's
    // leaves the dead one's.
    std::erase(left, working[0]);
    ASSERT_EQ(left.size(), 1u) << "the killed writer's temporary file";
    EXPECT_EQ(ReadAll(folder.path() / left[0]), "half a drawing");

    // The same name from another machine sharing the folder stays, and so
    // does what a dead writer of another file left.
    std::string elsewhere = left[0];
    // The machine's part of the name runs from the first hyphen to the last dot. This works
    // because plan.dxf itself has no hyphen.
    const std::size_t host = elsewhere.find('-') + 1;
    elsewhere.replace(host, elsewhere.rfind('.') - host, "another-machine");
    folder.write(elsewhere, "theirs");
    const fs::path other = folder.write("other.dxf", "x");
    int otherUnused = -1;
    const pid_t otherKilled = StartWriter(other, true, otherUnused);
    ASSERT_GT(otherKilled, 0);
    ASSERT_EQ(::waitpid(otherKilled, &status, 0), otherKilled);
    const std::vector<std::string> before = Others(folder.path(), "plan.dxf");
    // The running writer's file, the killed writer's, the copy under another machine's name,
    // other.dxf, and the temporary file left beside it.
    ASSERT_EQ(before.size(), 5u);

    EXPECT_FALSE(cad::ReplaceFile(target, "new"));
    EXPECT_EQ(ReadAll(target), "new");
    std::vector<std::string> expected = before;
    // Only the dead writer's file for this target may vanish; the other four must survive the
    // save.
    std::erase(expected, left[0]);
    std::vector<std::string> after = Others(folder.path(), "plan.dxf");
    // Folder iteration has no fixed order, so both lists are sorted before comparing.
    std::sort(expected.begin(), expected.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, expected);

    ::close(running);
    // Closing the pipe ends the writer's read loop; waiting before that would hang.
    ASSERT_EQ(::waitpid(alive, &status, 0), alive);
    ::close(unused);
    ::close(otherUnused);
}

TEST(SaveFile, ABatchReplacesEveryFileOrNoneAndClearsWhatDeadWritersLeft) {
    TempFolder folder;
    const fs::path first = folder.write("a.txt", "old a");
    int unused = -1;
    const pid_t killed = StartWriter(first, true, unused);
    ASSERT_GT(killed, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    ASSERT_EQ(Others(folder.path(), "a.txt").size(), 1u) << "the killed writer's temporary file";

    // The entry that cannot succeed comes last, so replacing the files one by one would already
    // have changed a.txt and made b.txt by the time it failed.
    const std::vector<cad::FileContent> batch = {
        {first, "new a"}, {folder.path() / "b.txt", "new b"}, {folder.path() / "sub" / "c.txt", "new c"}};
    // A folder that is missing fails the batch before any target changes.
    const auto missing = cad::ReplaceFiles(batch);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->step, cad::SaveStep::Create);
    EXPECT_EQ(ReadAll(first), "old a");
    EXPECT_FALSE(fs::exists(folder.path() / "b.txt"));

    fs::create_directory(folder.path() / "sub");
    // The same batch passes once the folder exists, so the missing folder was the only obstacle.
    EXPECT_FALSE(cad::ReplaceFiles(batch));
    EXPECT_EQ(ReadAll(first), "new a");
    EXPECT_EQ(ReadAll(folder.path() / "b.txt"), "new b");
    EXPECT_EQ(ReadAll(folder.path() / "sub" / "c.txt"), "new c");
    std::vector<std::string> left = Others(folder.path(), "a.txt");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"b.txt", "sub"})) << "no temporary file, the dead writer's gone";
    ::close(unused);
}

}  // namespace
