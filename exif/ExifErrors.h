#pragma once
// The engine's error classes. All derive from EVexaExifException except
// EInvalidJPEGHeader, which is an invalid-picture error.

#include "platform/Exception.h"

namespace Vexa::Exif {

class EVexaExifException : public Quillet::Exception {
    using Quillet::Exception::Exception;
};

class EInvalidJPEGHeader : public Quillet::EInvalidGraphic {
public:
    EInvalidJPEGHeader();
};

// A payload that one JPEG segment cannot carry; raised before anything is written.
class EJPEGSegmentTooLarge : public EVexaExifException {
public:
    explicit EJPEGSegmentTooLarge(int64_t payloadSize);
};

} // namespace Vexa::Exif
