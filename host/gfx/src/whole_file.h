#pragma once

// Pictures and plots are made in memory and then written whole through the
// host's SaveFile: a write that fails (a full disk) is seen with its reason,
// and the target is replaced only by a complete file.

#include <QByteArray>

#include <cstddef>
#include <filesystem>
#include <string>

namespace cad {

// False with `error` ("NAME: das Bild kann nicht geschrieben werden:
// kein Platz mehr auf dem Datenträger") when the bytes are not all on the
// disk; the file that was there stays as it was.
bool WriteWholeFile(const std::filesystem::path& path, const QByteArray& bytes, std::string& error);

// Why a picture whose frame reached the renderer's limit of entities inside
// references is not written: half a picture would pass for the drawing.
std::string NestedEntityLimitMessage(const std::filesystem::path& path, std::size_t limit);

}  // namespace cad
