/*
 * Defines the caption text once for all users of the header.
 */
#include "product.h"

namespace chvt {

const char* const kProductCaption = "CHVT Tiefmark 5.0";

}  // namespace chvt
