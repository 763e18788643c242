#pragma once

namespace chvt {

// Product caption: the caption of every message box of the plug-in and part
// of its load banner.
extern const char* const kProductCaption;

}  // namespace chvt
