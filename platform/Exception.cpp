#include "Exception.h"

#include "Messages.h"

#include <cstring>

namespace Quillet {

ERangeError::ERangeError() : Exception(Messages::SRangeError) {}
EReadError::EReadError() : EStreamError(Messages::SReadError) {}
EWriteError::EWriteError() : EStreamError(Messages::SWriteError) {}

EOSError::EOSError(const std::string& what, int errorCode)
    : Exception(what + ": " + std::strerror(errorCode)), FErrorCode(errorCode) {}

} // namespace Quillet
