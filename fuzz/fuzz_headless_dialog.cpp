// The headless dialog backend's action lines, run against the test dialog
// of tests/ui (one control of every kind, a graphics view attached), one
// line of the input an action line.
#include "cadhost/ui/headless_backend.h"

#include <memory>

#include "fuzz_input_file.h"
#include "ui/test_dialog.h"

namespace {

class ViewDialog : public cad::testing::RecordingDialog {
protected:
    bool onInitDialog() override {
        RecordingDialog::onInitDialog();
        preview.attach(handler_);
        return true;
    }

private:
    cad::PreviewEventHandler handler_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = (cad::testing::RegisterTestResources(), true);
    (void)registered;
    std::string_view rest = fuzz::AsText(data, size);
    bool done = rest.empty();
    cad::SetCurrentDialogBackend(std::make_shared<cad::HeadlessBackend>(
        [&]() -> std::optional<std::string> {
            if (done) return std::nullopt;
            const std::size_t end = rest.find('\n');
            std::string line(rest.substr(0, end));
            if (end == std::string_view::npos)
                done = true;
            else
                rest.remove_prefix(end + 1);
            return line;
        },
        [](std::string_view) {}));
    cad::ResourceModuleGuard resources(cad::testing::kTestModule);
    ViewDialog dialog;
    (void)dialog.doModal();
    return 0;
}
