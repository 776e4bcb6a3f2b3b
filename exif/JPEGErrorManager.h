#pragma once
// The one libjpeg error manager of the program. libjpeg reports fatal errors through
// error_exit, which must not return: it jumps back to the setjmp of the step that was
// running. Such a step keeps no C++ object with a destructor on the stack between its
// setjmp and the library calls, so the jump skips none.

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace Vexa::Exif {

struct TJPEGErrorManager {
    jpeg_error_mgr Pub;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

// Fills the manager and returns what goes into the err field of a libjpeg object: a fatal
// error leaves its text in Message and jumps to Jump; warnings about damaged data are
// dropped, the decoder fills what is missing.
jpeg_error_mgr* InitJPEGErrors(TJPEGErrorManager& errors);

} // namespace Vexa::Exif
