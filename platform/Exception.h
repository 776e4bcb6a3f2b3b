#pragma once
// The exception classes of the platform layer. Every error the program raises derives
// from Exception, which carries its message text and, for the errors of the platform, the
// engine and the codec, a code with its fact.

#include <cstdint>
#include <exception>
#include <string>

namespace Quillet {

// What went wrong, so that the window and the command line can each say it in their own
// words. The message text stays the engine's own (logs, tests); a code's fact is the one
// number its words need.
enum class TErrorCode {
    erUnspecified, // a message in the program's own words, shown as it is
    erReadError,
    erJPEGTruncated,  // a read error in a JPEG's segments; fact: the offset of the segment cut
    erExifUnreadable, // a read error inside an EXIF block; fact: the offset in the block
    erWriteError,
    erRangeError,
    erSystem, // fact: errno; the message names the file and the step
    erInvalidJPEGHeader,
    erJPEGSegmentTooLarge, // fact: the payload size
    erInvalidXMPPacket,
    erInvalidXMPOperation,
    erInvalidTiffData,
    erNotOnlyASCII,
    erTagAlreadyExists, // fact: the tag ID
    erIllegalEditOfExifData,
    erInvalidMakerNoteFormat,
    erInvalidExifData,
    erExifBlockDamaged, // fact: the directory and its load error, "IFD0 leBadOffset"
    erThumbnailTooLarge,
    erThumbnailNotDecodable,
    erThumbnailNotEncodable,
    erPCXInvalidIdentification,
    erPCXVersionNotSupported,
    erPCXIllegalWidth,
    erPCXIllegalHeight,
    erPCXWidthTooLarge,
    erPCXUnsupportedFormat,
    erPCXInvalidPalette,
    erPCXTruncated,
    erPCXImageTooLarge,
    erPCXBitmapEmpty,
    erPCXBitmapTooLarge,
    erPCXAssignError,
    erPCXAssignToError,
    erPCXClipboardLoadFailed,
};

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : FMessage(std::move(message)) {}
    Exception(TErrorCode code, std::string message, int64_t fact = 0)
        : FMessage(std::move(message)), FCode(code), FFact(fact) {}
    // A fact that is a name, the same in every language.
    Exception(TErrorCode code, std::string message, std::string fact)
        : FMessage(std::move(message)), FCode(code), FFactText(std::move(fact)) {}
    const char* what() const noexcept override { return FMessage.c_str(); }
    const std::string& Message() const noexcept { return FMessage; }
    TErrorCode Code() const noexcept { return FCode; }
    int64_t Fact() const noexcept { return FFact; }
    // The fact as the words of the faces put it in: the name, or the number.
    std::string FactText() const { return FFactText.empty() ? std::to_string(FFact) : FFactText; }

private:
    std::string FMessage;
    TErrorCode FCode = TErrorCode::erUnspecified;
    int64_t FFact = 0;
    std::string FFactText;
};

// A text that is not a valid number or date.
class EConvertError : public Exception {
    using Exception::Exception;
};

// A value outside the range its target can hold.
class ERangeError : public Exception {
public:
    ERangeError();
    using Exception::Exception;
};

class EStreamError : public Exception {
    using Exception::Exception;
};

// A stream ended before the requested bytes were read. Where the reader knows what the
// missing bytes belonged to, the code says so (erJPEGTruncated, erExifUnreadable).
class EReadError : public EStreamError {
public:
    EReadError();
    EReadError(TErrorCode code, int64_t fact);
    using EStreamError::EStreamError;
};

class EWriteError : public EStreamError {
public:
    EWriteError();
    using EStreamError::EStreamError;
};

// A file could not be opened or created.
class EFOpenError : public EStreamError {
    using EStreamError::EStreamError;
};

// Picture data that a graphic class cannot read.
class EInvalidGraphic : public Exception {
    using Exception::Exception;
};

// The reason of a failed system call as users read it. The common reasons (no right, no
// space, a read-only medium, a missing or existing file, ...) read in German where the
// program asked for German texts (UseGermanSystemErrorTexts), else as the C library has
// them.
std::string SystemErrorText(int errorCode);
// The reason with the common ones in German, for messages whose own words are German.
std::string GermanSystemErrorText(int errorCode);
// The window asks for German reasons once at start; the command line keeps the C library's.
void UseGermanSystemErrorTexts(bool value);

// A failed operation of the operating system; the message names what failed and why:
// "what: reason", or "path: step: reason" with a step in German and so the reason too.
class EOSError : public Exception {
public:
    EOSError(const std::string& what, int errorCode);
    EOSError(const std::string& path, const std::string& step, int errorCode);
    int ErrorCode() const noexcept { return FErrorCode; }

private:
    int FErrorCode;
};

} // namespace Quillet
