/*
 * Sets the contract between the program and the picture library it loads at run time. The loader
 * opens kPictureModule, looks up kPictureFunctionsSymbol, and makes its calls through the table of
 * function pointers it gets back.
 */
#pragma once

// What the picture module (picture_module.cpp, libtiefmark_pictures.so)
// hands the program: the functions of picture_export.h, by the one function
// it exports, kPictureFunctionsSymbol.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "picture_export.h"

namespace tiefmark {

// Both sides rely on the same layout, so program and module must be rebuilt together when a field
// is added, moved or changed.
struct PictureFunctions {
    std::optional<std::string> (*exportPicture)(cad::Database&, const std::filesystem::path&);
    std::optional<std::string> (*plotWindow)(cad::Database&, const cad::Extents3d&, double, double, double,
                                             const std::filesystem::path&, const std::filesystem::path&,
                                             const PlotRequest&);
    std::optional<std::string> (*plotLayouts)(cad::Database&, const std::vector<std::string>&,
                                              const std::filesystem::path&, const std::filesystem::path&,
                                              const PlotRequest&);
};

inline constexpr const char* kPictureModule = "libtiefmark_pictures.so";
// This text must match the function name declared below; the compiler does not compare them.
inline constexpr const char* kPictureFunctionsSymbol = "tiefmark_picture_functions";

}  // namespace tiefmark

extern "C" const tiefmark::PictureFunctions* tiefmark_picture_functions();
