#include "cadhost/ui/backend.h"
#include "cadhost/ui/headless_backend.h"

#include <iostream>

namespace cad {

namespace {
std::shared_ptr<DialogBackend>& CurrentBackendSlot() {
    // Without a host that chose a backend, dialogs run headless without input
    // and are cancelled right after their initialisation; what they print goes
    // to standard output.
    static std::shared_ptr<DialogBackend> backend = std::make_shared<HeadlessBackend>(
        [] { return std::optional<std::string>(); }, [](std::string_view text) { std::cout << text << std::flush; });
    return backend;
}
}  // namespace

DialogBackend& CurrentDialogBackend() { return *CurrentBackendSlot(); }

void SetCurrentDialogBackend(std::shared_ptr<DialogBackend> backend) {
    if (backend) CurrentBackendSlot() = std::move(backend);
}

}  // namespace cad
