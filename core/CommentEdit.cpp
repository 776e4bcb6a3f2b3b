#include "CommentEdit.h"

#include "exif/Exif.h"
#include "platform/TextConv.h"

namespace Quillet {

std::string CommentText(const Vexa::Exif::TExifData& exif) {
    return Utf16ToUtf8(exif.Comments());
}

void SetCommentText(Vexa::Exif::TExifData& exif, const std::string& text) {
    exif.SetComments(Utf8ToUtf16(text));
}

std::string ToStoredLineBreaks(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) result += '\r';
        result += text[i];
    }
    return result;
}

std::string ToEditLineBreaks(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) result += text[i];
    return result;
}

std::string ReadComment(const std::string& path) {
    Vexa::Exif::TExifData exif;
    exif.LoadFromJPEG(path);
    return CommentText(exif);
}

void WriteComment(const std::string& path, const std::string& text) {
    Vexa::Exif::TExifData exif;
    exif.LoadFromJPEG(path);
    SetCommentText(exif, text);
    exif.SaveToJPEG(path, true);
}

void EditComment(const std::string& path, const std::function<bool(std::string& text)>& edit) {
    Vexa::Exif::TExifData exif;
    exif.LoadFromJPEG(path);
    std::string text = CommentText(exif);
    if (edit(text)) SetCommentText(exif, text);
    exif.SaveToJPEG(path, true);
}

} // namespace Quillet
