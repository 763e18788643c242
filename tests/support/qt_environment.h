#pragma once
// One off-screen Qt application for all tests of a program, made before the
// first test and gone before main returns (Qt must not outlive its own
// globals). A program that links Qt Widgets gets a QApplication, one with Qt
// Gui only a QGuiApplication. What Qt remembers for the user (the file
// dialog's history) goes to a configuration folder of the program's own.

#ifdef QT_WIDGETS_LIB
#include <QApplication>
#else
#include <QGuiApplication>
#endif

#include <gtest/gtest.h>

#include <memory>

#include "support/temp_folder.h"

namespace testing_support {

class QtEnvironment : public ::testing::Environment {
public:
#ifdef QT_WIDGETS_LIB
    using Application = QApplication;
#else
    using Application = QGuiApplication;
#endif

    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        configuration_ = std::make_unique<TempFolder>();
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(configuration_->path().string()));
        app_ = std::make_unique<Application>(argc_, argv_);
    }
    void TearDown() override {
        app_.reset();
        configuration_.reset();
    }

private:
    int argc_ = 1;
    char name_[6] = "tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<TempFolder> configuration_;
    std::unique_ptr<Application> app_;
};

inline const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace testing_support
