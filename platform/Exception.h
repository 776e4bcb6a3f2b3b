#pragma once
// The exception classes of the platform layer. Every error the program raises derives
// from Exception, which carries its message text.

#include <exception>
#include <string>

namespace Quillet {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : FMessage(std::move(message)) {}
    const char* what() const noexcept override { return FMessage.c_str(); }
    const std::string& Message() const noexcept { return FMessage; }

private:
    std::string FMessage;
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

// A stream ended before the requested bytes were read.
class EReadError : public EStreamError {
public:
    EReadError();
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
