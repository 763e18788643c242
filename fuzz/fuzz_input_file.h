#pragma once
// The fuzzer's input as a file, for readers that only take a path. One file
// per process (libFuzzer's jobs are processes), rewritten for every input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace fuzz {

// A folder of this process below the system's temporary folder, removed
// with everything in it when the process ends normally (libFuzzer ends by
// exit(); a crash keeps it, beside its finding).
inline const std::filesystem::path& ProcessFolder() {
    // Never destroyed: the exit handler still needs it.
    static const std::filesystem::path* const folder = [] {
        auto* path = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                               ("tiefmark-fuzz-" + std::to_string(::getpid())));
        std::filesystem::create_directories(*path);
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(ProcessFolder(), error);
        });
        return path;
    }();
    return *folder;
}

// Qt's run-time folder (XDG_RUNTIME_DIR) inside the process folder, so that
// a harness that makes a Qt application leaves no "runtime-USER" folder of
// its own in the temporary folder. Call before the application is made.
inline void UseProcessRuntimeFolder() {
    const std::filesystem::path folder = ProcessFolder() / "runtime";
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

// Writes the bytes to `relative` inside the process folder and returns the
// file's path.
inline std::filesystem::path WriteInput(const std::string& relative, const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path path = ProcessFolder() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
