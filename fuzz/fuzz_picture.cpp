// The picture export and the plot of a drawing the DXF reader takes: the
// renderer over every kind it draws, then the file written whole. The first
// byte picks the writer; the rest is the drawing. A picture is either
// written, beginning as its format begins, or refused with a message that
// names its file; it never takes unbounded time (the renderer's bound on
// entities inside references holds it).
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "cadhost/db/database.h"
#include "cadhost/gfx/picture.h"
#include "cadhost/gfx/plot.h"
#include "fuzz_input_file.h"
#include "offscreen_application.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

std::string Head(const std::filesystem::path& path, std::size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::string text(n, '\0');
    in.read(text.data(), static_cast<std::streamsize>(n));
    return text.substr(0, static_cast<std::size_t>(in.gcount()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QGuiApplication* application = fuzz::MakeOffscreenApplication("fuzz_picture");
    (void)application;
    if (size == 0) return 0;
    const int writer = data[0] % 5;
    auto read = cad::Database::readDxfText(fuzz::AsText(data + 1, size - 1), "fuzz.dxf");
    if (!read) return 0;
    cad::Database& db = *read.value();

    static const char* const kNames[] = {"bild.png", "bild.svg", "bild.pdf", "plot.pdf", "plot.png"};
    const std::filesystem::path file = fuzz::ProcessFolder() / kNames[writer];
    std::filesystem::remove(file);
    cad::PictureOptions options;
    options.width = 160;
    // A tenth of the programs' bound, so that drawings at the bound stay
    // within the fuzzer's time for one input.
    options.nestedEntityLimit = 100'000;
    std::string error;
    bool written = false;
    if (writer < 3) {
        written = cad::ExportPicture(db.modelSpace(), db.extents(), file, options, error);
    } else {
        const cad::PlotSheet sheet = cad::WindowSheet(db.modelSpace(), db.extents(), 210, 148, 0.0);
        written = writer == 3 ? cad::PlotPdf({sheet}, file, {}, error) : cad::PlotPng(sheet, file, 10, {}, error);
    }
    if (!written) {
        if (error.rfind(file.string() + ": ", 0) != 0) Fail("a refusal that does not name its file: " + error);
        if (std::filesystem::exists(file)) Fail("a refused picture left a file: " + error);
        return 0;
    }
    const std::string head = Head(file, 512);
    const bool looksRight = (writer == 0 || writer == 4) ? head.rfind("\x89PNG", 0) == 0
                            : writer == 1                ? head.find("<svg") != std::string::npos
                                                         : head.rfind("%PDF-", 0) == 0;
    if (!looksRight) Fail(file.string() + " does not begin as its format does");
    return 0;
}
