#pragma once

#include <QGuiApplication>
#include <string>

#include "fuzz_input_file.h"

namespace fuzz {

// The Qt application of a harness that paints: on the off-screen platform,
// with Qt's run-time folder inside the process folder. Made once, at the
// harness's first input; it lives as long as the process.
inline QGuiApplication* MakeOffscreenApplication(const char* name) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    UseProcessRuntimeFolder();
    static int argc = 1;
    static std::string program = name;
    static char* argv[] = {program.data(), nullptr};
    return new QGuiApplication(argc, argv);
}

}  // namespace fuzz
