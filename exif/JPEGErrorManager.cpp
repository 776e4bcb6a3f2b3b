#include "JPEGErrorManager.h"

namespace Vexa::Exif {

namespace {

void ErrorExit(j_common_ptr info) {
    auto* errors = reinterpret_cast<TJPEGErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->Message);
    std::longjmp(errors->Jump, 1);
}

void OutputNothing(j_common_ptr) {}

} // namespace

jpeg_error_mgr* InitJPEGErrors(TJPEGErrorManager& errors) {
    jpeg_std_error(&errors.Pub);
    errors.Pub.error_exit = ErrorExit;
    errors.Pub.output_message = OutputNothing;
    errors.Message[0] = '\0';
    return &errors.Pub;
}

} // namespace Vexa::Exif
