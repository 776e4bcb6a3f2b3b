#include "Exception.h"

#include "Messages.h"

#include <cerrno>
#include <cstring>

namespace Quillet {

ERangeError::ERangeError() : Exception(TErrorCode::erRangeError, Messages::SRangeError) {}
EReadError::EReadError() : EStreamError(TErrorCode::erReadError, Messages::SReadError) {}
EReadError::EReadError(TErrorCode code, int64_t fact)
    : EStreamError(code, Messages::SReadError, fact) {}
EWriteError::EWriteError() : EStreamError(TErrorCode::erWriteError, Messages::SWriteError) {}

namespace {

bool GermanSystemErrorTexts = false;

} // namespace

std::string GermanSystemErrorText(int errorCode) {
    switch (errorCode) {
    case EACCES:
        return Messages::SNoAccess;
    case EPERM:
        return Messages::SNotPermitted;
    case EROFS:
        return Messages::SReadOnlyFileSystem;
    case ENOSPC:
        return Messages::SNoSpace;
    case EDQUOT:
        return Messages::SQuotaExceeded;
    case EEXIST:
        return Messages::SFileExists;
    case ENOENT:
        return Messages::SNoSuchFile;
    case EBUSY:
        return Messages::SBusy;
    case EIO:
        return Messages::SInputOutputError;
    case ENAMETOOLONG:
        return Messages::SNameTooLong;
    case EXDEV:
        return Messages::SOtherFileSystem;
    case EINVAL:
        return Messages::SInvalidArgument;
    default:
        return std::strerror(errorCode);
    }
}

std::string SystemErrorText(int errorCode) {
    return GermanSystemErrorTexts ? GermanSystemErrorText(errorCode) : std::strerror(errorCode);
}

void UseGermanSystemErrorTexts(bool value) {
    GermanSystemErrorTexts = value;
}

EOSError::EOSError(const std::string& what, int errorCode)
    : Exception(TErrorCode::erSystem, what + ": " + SystemErrorText(errorCode), errorCode),
      FErrorCode(errorCode) {}

EOSError::EOSError(const std::string& path, const std::string& step, int errorCode)
    : Exception(TErrorCode::erSystem, path + ": " + step + ": " + GermanSystemErrorText(errorCode),
                errorCode),
      FErrorCode(errorCode) {}

} // namespace Quillet
