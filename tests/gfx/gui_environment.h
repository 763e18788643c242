#pragma once
// One off-screen GUI application for all tests of a program, gone before
// main returns.

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

namespace cad::testing {

class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QGuiApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[9] = "gfx_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};

// Registered once per program by gui_environment.cpp.

}  // namespace cad::testing
