#pragma once
// What a full load of a JPEG file gives for the values a folder list shows, to hold the
// quick read of those values against.

#include "exif/Exif.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace QuilletTest {

// Empty(), DateTimeOriginal(), Orientation(), CameraMake() and CameraModel() of a TExifData
// loaded from the file;
// nothing when the load raises one of our errors.
inline std::optional<Vexa::Exif::TCaptureValues> LoadedCaptureValues(const std::string& file) {
    try {
        Vexa::Exif::TExifData data;
        data.LoadFromJPEG(file);
        return Vexa::Exif::TCaptureValues{data.Empty(), data.DateTimeOriginal(), data.Orientation(),
                                          data.CameraMake(), data.CameraModel()};
    } catch (const Quillet::Exception&) {
        return std::nullopt;
    }
}

// Whether the file's head holds more than one EXIF segment.
inline bool HasFurtherExifSegment(const std::string& file) {
    using namespace Vexa::Exif;
    try {
        Quillet::TBufferedFileStream stream(file);
        int blocks = 0;
        for (const auto& segment : JPEGHeader(stream, MakeJPEGMarkers({JPEGMarker::APP1}))) {
            segment->Data().SetPosition(0);
            if (HasExifHeader(segment->Data())) ++blocks;
        }
        return blocks > 1;
    } catch (const Quillet::Exception&) {
        return false;
    }
}

// The quick read gives what the load gives, and gives up exactly where the load fails, and
// where tags are spread over further EXIF segments, which only the load merges.
inline void ExpectQuickReadAsLoad(const std::string& file, const std::string& what) {
    const auto quick = Vexa::Exif::TryReadCaptureValues(file);
    if (HasFurtherExifSegment(file)) {
        EXPECT_FALSE(quick.has_value()) << what;
        return;
    }
    const auto loaded = LoadedCaptureValues(file);
    ASSERT_EQ(quick.has_value(), loaded.has_value()) << what;
    if (!quick) return;
    EXPECT_EQ(quick->Empty, loaded->Empty) << what;
    EXPECT_EQ(quick->DateTimeOriginal, loaded->DateTimeOriginal) << what;
    EXPECT_EQ(quick->Orientation, loaded->Orientation) << what;
    EXPECT_EQ(quick->Make, loaded->Make) << what;
    EXPECT_EQ(quick->Model, loaded->Model) << what;
}

} // namespace QuilletTest
