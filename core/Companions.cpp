#include "Companions.h"

#include "PictureKind.h"
#include "Settings.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace Quillet {

namespace {

constexpr std::string_view SettingsSection = "Umbenennen";
constexpr std::string_view TakeCompanionsKey = "ZugehoerigeDateien";

// Files named by the picture's stem besides a camera RAW (IsCameraRawName): video clips and
// Live Photos, a video's thumbnail, a voice memo, phone edits, the XMP sidecar of most
// programs.
constexpr std::array<std::string_view, 6> StemExtensions = {".mov", ".mp4", ".thm",
                                                            ".wav", ".aae", ".xmp"};
// Sidecars named by a member's full name (darktable, RawTherapee, DxO).
constexpr std::array<std::string_view, 3> FullNameExtensions = {".xmp", ".pp3", ".dop"};

std::string_view ExtensionPart(std::string_view name) {
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == y; });
}

template <size_t N>
bool ExtensionIn(std::string_view name, const std::array<std::string_view, N>& extensions) {
    const std::string_view extension = ExtensionPart(name);
    return !extension.empty() &&
           std::any_of(extensions.begin(), extensions.end(), [&](std::string_view known) {
               return SameIgnoringAsciiCase(extension, known);
           });
}

// Which of the pictures sharing a stem takes the stem's companions: the lowest rank.
int FaceRank(std::string_view name) {
    const std::string_view extension = ExtensionPart(name);
    auto is = [&](std::string_view known) { return SameIgnoringAsciiCase(extension, known); };
    if (is(".jpg") || is(".jpeg")) return 0;
    if (is(".heic") || is(".heif") || is(".hif")) return 1;
    if (is(".png")) return 2;
    return 3;
}

} // namespace

std::string_view StemOf(std::string_view name) {
    return name.substr(0, name.size() - ExtensionPart(name).size());
}

std::string_view MemberTail(std::string_view face, std::string_view member) {
    return member.substr(std::min(StemOf(face).size(), member.size()));
}

std::unordered_map<std::string, std::vector<std::string>>
FindCompanions(const std::vector<std::string>& names, const TListedPicture& isListed) {
    // The face of each name that is a picture, and of each stem the picture that takes it.
    std::unordered_map<std::string_view, std::string_view> faceOf;
    std::unordered_map<std::string_view, std::string_view> stemFace;
    std::vector<std::string_view> others;
    for (const std::string& name : names) {
        if (!isListed(name)) {
            others.push_back(name);
            continue;
        }
        faceOf.emplace(name, name);
        const std::string_view stem = StemOf(name);
        if (stem.empty()) continue;
        auto [taker, added] = stemFace.emplace(stem, name);
        const auto rank = [](std::string_view face) { return std::pair(FaceRank(face), face); };
        if (!added && rank(name) < rank(taker->second)) taker->second = name;
    }

    std::unordered_map<std::string, std::vector<std::string>> companions;
    if (faceOf.empty()) return companions;
    auto join = [&](std::string_view member, std::string_view face) {
        faceOf.emplace(member, face);
        companions[std::string(face)].emplace_back(member);
    };
    // A sidecar of a companion's full name waits until that companion is known.
    std::vector<std::string_view> sidecarsOfCompanions;
    for (const std::string_view name : others) {
        const bool fullNameSidecar = ExtensionIn(name, FullNameExtensions);
        if (fullNameSidecar) {
            const auto face = faceOf.find(StemOf(name));
            if (face != faceOf.end()) {
                join(name, face->second);
                continue;
            }
        }
        if (IsCameraRawName(name) || ExtensionIn(name, StemExtensions)) {
            const auto face = stemFace.find(StemOf(name));
            if (face != stemFace.end()) {
                join(name, face->second);
                continue;
            }
        }
        if (fullNameSidecar) sidecarsOfCompanions.push_back(name);
    }
    for (const std::string_view name : sidecarsOfCompanions) {
        const auto member = faceOf.find(StemOf(name));
        if (member != faceOf.end()) join(name, member->second);
    }
    for (auto& [face, members] : companions)
        std::sort(members.begin(), members.end());
    return companions;
}

bool TakeCompanionsSetting(const std::string& settingsFile) {
    return ReadIniValue(settingsFile, SettingsSection, TakeCompanionsKey).value_or("1") != "0";
}

void RememberTakeCompanions(const std::string& settingsFile, const std::string& configHome,
                            bool take) {
    const std::string_view value = take ? "1" : "0";
    try {
        WriteIniValue(settingsFile, SettingsSection, TakeCompanionsKey, value);
        return;
    } catch (const std::exception&) {
    }
    try {
        const std::string userFile = UserSettingsFile(configHome);
        std::filesystem::create_directories(std::filesystem::path(userFile).parent_path());
        WriteIniValue(userFile, SettingsSection, TakeCompanionsKey, value);
    } catch (const std::exception&) {
    }
}

std::string CompanionMarks(const std::vector<std::string>& companions) {
    std::vector<std::string> marks;
    for (const std::string& name : companions) {
        std::string mark = "+" + std::string(ExtensionPart(name).substr(1));
        for (char& c : mark)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (std::find(marks.begin(), marks.end(), mark) == marks.end())
            marks.push_back(std::move(mark));
    }
    std::string text;
    for (const std::string& mark : marks)
        text += (text.empty() ? "" : " ") + mark;
    return text;
}

} // namespace Quillet
