// Pictures through the picture module (picture_module.cpp), loaded the first
// time a picture is asked for: a run that makes none never loads the
// renderer and Qt, which would cost it more than its drawing.

#include "picture_export.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "cadhost/db/database.h"
#include "picture_module.h"
#include "translation.h"

namespace tiefmark {
namespace {

struct LoadedModule {
    const PictureFunctions* functions = nullptr;
    std::string why;  // when it could not be loaded
};

const LoadedModule& Module() {
    static const LoadedModule module = [] {
        LoadedModule loaded;
        // It lies beside the host's libraries (the build tree's lib/, an
        // installation's lib/tiefmark/).
        Dl_info host{};
        std::filesystem::path module = kPictureModule;
        if (::dladdr(reinterpret_cast<void*>(&cad::DefaultLinetypeFile), &host) && host.dli_fname)
            module = std::filesystem::path(host.dli_fname).parent_path() / kPictureModule;
        void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            loaded.why = ::dlerror();
            return loaded;
        }
        using Get = const PictureFunctions* (*)();
        if (auto get = reinterpret_cast<Get>(::dlsym(handle, kPictureFunctionsSymbol)))
            loaded.functions = get();
        else
            loaded.why = ::dlerror();
        return loaded;
    }();
    return module;
}

std::string Unavailable(const std::filesystem::path& path) {
    return tr("{}: no pictures can be made: {}", path.string(), Module().why);
}

}  // namespace

bool PicturesAvailable() { return Module().functions != nullptr; }

std::optional<std::string> ExportPicture(cad::Database& drawing, const std::filesystem::path& path) {
    if (!PicturesAvailable()) return Unavailable(path);
    return Module().functions->exportPicture(drawing, path);
}

std::optional<std::string> PlotWindow(cad::Database& drawing, const cad::Extents3d& window, double scale,
                                      double paperWidth, double paperHeight, const std::filesystem::path& pdf,
                                      const std::filesystem::path& png, const PlotRequest& request) {
    if (!PicturesAvailable()) return Unavailable(pdf.empty() ? png : pdf);
    return Module().functions->plotWindow(drawing, window, scale, paperWidth, paperHeight, pdf, png, request);
}

std::optional<std::string> PlotLayouts(cad::Database& drawing, const std::vector<std::string>& layouts,
                                       const std::filesystem::path& pdf, const std::filesystem::path& pngFolder,
                                       const PlotRequest& request) {
    if (!PicturesAvailable()) return Unavailable(pdf.empty() ? pngFolder : pdf);
    return Module().functions->plotLayouts(drawing, layouts, pdf, pngFolder, request);
}

}  // namespace tiefmark
