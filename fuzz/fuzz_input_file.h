#pragma once
// The fuzzer's input as a file, for readers that only take a path. One file
// per process (libFuzzer's jobs are processes), rewritten for every input.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace fuzz {

// A folder of this process below the system's temporary folder.
inline const std::filesystem::path& ProcessFolder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("tiefmark-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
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
