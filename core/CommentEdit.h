#pragma once
// The EXIF comment of a JPEG file as the user edits it.

#include <functional>
#include <string>

namespace Vexa::Exif {
class TExifData;
}

namespace Quillet {

inline constexpr const char* SNoCommentForKind =
    "Leider ist es bei diesem Dateityp unmöglich Kommentare zu speichern.";

// The comment as editable UTF-8 text, line breaks as they are stored (CR LF).
std::string CommentText(const Vexa::Exif::TExifData& exif);
// Sets the comment from the user's text; an empty text removes it.
void SetCommentText(Vexa::Exif::TExifData& exif, const std::string& text);

// Line breaks of an edit control ("\n") to the stored form (CR LF) and back.
std::string ToStoredLineBreaks(const std::string& text);
std::string ToEditLineBreaks(const std::string& text);

// Reads the comment of the JPEG file at path.
std::string ReadComment(const std::string& path);
// Writes the comment of the JPEG file at path through a safe rewrite.
void WriteComment(const std::string& path, const std::string& text);

// The comment command on the JPEG file at path: loads its EXIF data and hands the comment
// to edit, which returns true when the user confirmed a new text in it. The file is then
// written back in every case, also after a cancel, so it always leaves in the form a save
// gives it. Raises the engine's error when the file cannot be read (edit is not called) or
// written (the file keeps its content).
void EditComment(const std::string& path, const std::function<bool(std::string& text)>& edit);

} // namespace Quillet
