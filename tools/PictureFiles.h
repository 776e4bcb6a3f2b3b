#pragma once
// What the pixel commands do on both sides of a picture: read how the file is to be shown,
// and write the result as a PNG file.

#include "core/Preview.h"

#include <QImage>

#include <optional>
#include <string>

namespace Quillet::Cli {

// The view of a picture file as the list reads it (its orientation and kind), with the GUI
// application started that decoding needs; nothing after reporting a file that cannot be
// read.
std::optional<TPictureView> ReadPictureView(const std::string& fileName);

// Writes picture to outName as a PNG file; false after reporting why it could not.
bool WritePNG(const QImage& picture, const std::string& outName);

} // namespace Quillet::Cli
