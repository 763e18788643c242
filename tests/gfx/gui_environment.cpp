/*
 * Registers the GUI environment during static initialisation; GoogleTest then owns it.
 */
#include "gui_environment.h"

namespace {
const auto* const kGui = ::testing::AddGlobalTestEnvironment(new cad::testing::GuiEnvironment);
}  // namespace
