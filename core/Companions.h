#pragma once
// A picture's companions: the files beside it that belong to it and go wherever it goes
// when it is numbered, renamed, undone or trashed. A camera's RAW file, a Live Photo's or
// camera's video, a video thumbnail, a voice memo, a phone's edits and the edit settings
// of other programs. They are told by their names alone, from the folder listing the scan
// makes, so finding them reads no file.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Quillet {

// True for the names the folder lists as pictures (the faces of groups).
using TListedPicture = std::function<bool(std::string_view name)>;

// A listed picture and its companions, all in one folder.
struct TPictureGroup {
    std::string Face;
    std::vector<std::string> Companions;
};

// The companions of the listed pictures among names (the file names of one folder, in any
// order), keyed by the picture's name; pictures without companions have no entry. A file
// belongs to a picture when it is named
//  - the picture's stem (compared exactly) plus a RAW, video, .thm, .wav, .aae or .xmp
//    extension (in any case), or
//  - a member's full name plus .xmp, .pp3 or .dop (in any case).
// Pictures sharing a stem each keep the sidecars of their full name; the stem's other
// companions go with the first of them in the order JPEG, HEIF, PNG, then the others by
// name. A listed name is never a companion; every file that fits no picture is left out.
std::unordered_map<std::string, std::vector<std::string>>
FindCompanions(const std::vector<std::string>& names, const TListedPicture& isListed);

// name without its last extension (the whole name when it has no dot).
std::string_view StemOf(std::string_view name);
// What a member of face's group carries after the face's stem: ".CR2", ".JPG.xmp".
std::string_view MemberTail(std::string_view face, std::string_view member);

// Whether the window's commands take a picture's companions along, as settingsFile keeps
// it: yes unless it says otherwise.
bool TakeCompanionsSetting(const std::string& settingsFile);
// Keeps the choice in settingsFile, or where that cannot be written, in the user's own
// settings file below configHome. Never raises: a choice not kept is only not remembered.
void RememberTakeCompanions(const std::string& settingsFile, const std::string& configHome,
                            bool take);

// The list's short mark of a picture's companions: "+CR2 +XMP", each last extension once,
// in upper case; empty without companions.
std::string CompanionMarks(const std::vector<std::string>& companions);

} // namespace Quillet
