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

// A failed operation of the operating system; the message names what failed and why.
class EOSError : public Exception {
public:
    EOSError(const std::string& what, int errorCode);
    int ErrorCode() const noexcept { return FErrorCode; }

private:
    int FErrorCode;
};

} // namespace Quillet
