#pragma once
// Small JPEG files for the tag command tests, and the picture data of a JPEG file.

#include "TestSupport.h"

#include <string>
#include <vector>

namespace QuilletTest {

// A 16 x 16 JPEG without EXIF data (made once by ImageMagick: -size 16x16 gradient:red-blue
// -strip), copied from tests/fixtures.
void MakePlainJPEG(const std::string& fileName);

// The bytes from the first SOS marker to the end: what a metadata edit must never touch.
std::vector<uint8_t> PictureData(const std::string& fileName);

// Sets a file's modification time to a local date and time.
void SetLocalFileTime(const std::string& fileName, int year, int month, int day, int hour,
                      int minute, int second);

// What exiftool reads of one tag, printed with -s3 (and -n when numeric).
std::string ExiftoolValue(const std::string& fileName, const std::string& tag, bool numeric);

} // namespace QuilletTest
