#pragma once

namespace chvt {

// The command CHVTTIEFMARK: configuration files, the drawing's stored values,
// layers and text styles, the profile file, the settings dialog, and, when
// the user confirms, the stored settings and the placed profile drawing.
// Every failure of a reader ends the run quietly.
void CHVTTiefmark();

}  // namespace chvt
