// The two functions the host looks for when it loads the module.

#include "cadhost/editor/modules.h"
#include "shell/rinnwerk_app.h"

extern "C" {

__attribute__((visibility("default"))) int acrxEntryPoint(int message, void* packet) {
    return chvt::TheApplication().Dispatch(message, packet);
}

__attribute__((visibility("default"))) int acrxGetApiVersion() { return cad::kHostApiVersion; }

}  // extern "C"
