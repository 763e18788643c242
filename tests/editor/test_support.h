#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "cadhost/editor/session.h"
#include "support/temp_folder.h"

namespace cadtest {

using testing_support::TempFolder;

// A headless session reading the given script, on a registry of the test's own.
inline std::unique_ptr<cad::Session> MakeSession(const TempFolder& folder, std::string script = {}) {
    cad::SessionOptions options;
    options.registryFolder = folder.path() / "registry";
    options.input = std::make_unique<cad::TextInput>(std::move(script), "test.scr");
    return std::make_unique<cad::Session>(std::move(options));
}

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace cadtest
