// quillet-cli tags: every EXIF tag of JPEG files, as text or as one JSON document.

#include "CliCommand.h"
#include "CliJSON.h"
#include "core/CaptureInfo.h"
#include "exif/Exif.h"
#include "platform/TextConv.h"

#include <cstdio>
#include <exception>
#include <string>

namespace Quillet::Cli {

namespace {
using namespace Vexa::Exif;

// Values longer than this are cut in the text form; JSON always has them whole.
constexpr size_t MaxTextValueLength = 120;

const char* SectionName(TExifSectionKind kind) {
    static const char* const names[] = {"skMain", "skExif",      "skInterop",
                                        "skGPS",  "skThumbnail", "skMakerNote"};
    return names[static_cast<int>(kind) - 1];
}

std::string LoadErrorNames(TTiffLoadErrors errors) {
    std::string names;
    for (const auto error : {TTiffLoadError::leBadOffset, TTiffLoadError::leBadTagCount,
                             TTiffLoadError::leBadTagHeader, TTiffLoadError::leBadDataOffset}) {
        if (!errors.Contains(error)) continue;
        if (!names.empty()) names += ',';
        names += TiffLoadErrorName(error);
    }
    return names;
}

std::string HexID(uint16_t id) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", id);
    return text;
}

// Everything the command reports of one file.
struct TFileReport {
    std::string FileName;
    std::string Error;
    TExifData Data;
    bool Loaded = false;
};

void Load(TFileReport& report) {
    try {
        LoadPictureExif(report.Data, report.FileName);
        report.Loaded = true;
    } catch (const std::exception& e) {
        // Whatever was read before the error is still reported.
        report.Error = e.what();
    }
}

void PrintText(TFileReport& report) {
    std::printf("%s:\n", report.FileName.c_str());
    TExifData& data = report.Data;
    for (TExifSection& section : data) {
        if (section.Count() == 0 && section.LoadErrors().Empty()) continue;
        std::printf("  [%s]", SectionName(section.Kind()));
        if (!section.LoadErrors().Empty())
            std::printf(" load errors: %s", LoadErrorNames(section.LoadErrors()).c_str());
        std::printf("\n");
        for (TExifTag* tag : section) {
            std::string value = BytesToDisplayText(tag->AsString());
            if (value.size() > MaxTextValueLength)
                value = value.substr(0, MaxTextValueLength) + "...";
            std::printf("    %s %-9s %6d  %s\n", HexID(tag->ID()).c_str(),
                        TiffDataTypeName(tag->DataType()).c_str(), tag->ElementCount(),
                        value.c_str());
        }
    }
    std::printf("  maker note: %s\n", data.MakerNoteType()->Name);
    if (data.HasThumbnailPicture())
        std::printf("  thumbnail: %zu bytes, %d x %d\n", data.Thumbnail().Data().size(),
                    data.Thumbnail().Width(), data.Thumbnail().Height());
    else
        std::printf("  thumbnail: none\n");
    std::printf("  XMP packet: %s\n", data.HasXMP() ? "yes" : "no");
}

void PrintJSON(TFileReport& report, bool last) {
    TExifData& data = report.Data;
    std::printf("  {\n    \"file\": %s,\n", JSONString(report.FileName).c_str());
    if (!report.Error.empty())
        std::printf("    \"error\": %s,\n", JSONString(report.Error).c_str());
    std::printf("    \"sections\": [");
    bool firstSection = true;
    for (TExifSection& section : data) {
        if (section.Count() == 0 && section.LoadErrors().Empty()) continue;
        std::printf("%s\n      {\"name\": \"%s\", \"loadErrors\": [", firstSection ? "" : ",",
                    SectionName(section.Kind()));
        firstSection = false;
        const std::string errors = LoadErrorNames(section.LoadErrors());
        size_t start = 0;
        while (start < errors.size()) {
            const size_t comma = errors.find(',', start);
            const std::string name = errors.substr(
                start, comma == std::string::npos ? std::string::npos : comma - start);
            std::printf("%s\"%s\"", start == 0 ? "" : ", ", name.c_str());
            start = comma == std::string::npos ? errors.size() : comma + 1;
        }
        std::printf("], \"tags\": [");
        bool firstTag = true;
        for (TExifTag* tag : section) {
            std::printf(
                "%s\n        {\"id\": \"%s\", \"type\": \"%s\", \"count\": %d, \"value\": %s}",
                firstTag ? "" : ",", HexID(tag->ID()).c_str(),
                TiffDataTypeName(tag->DataType()).c_str(), tag->ElementCount(),
                JSONString(BytesToDisplayText(tag->AsString())).c_str());
            firstTag = false;
        }
        std::printf("%s]}", firstTag ? "" : "\n      ");
    }
    std::printf("%s],\n", firstSection ? "" : "\n    ");
    std::printf("    \"makerNote\": \"%s\",\n", data.MakerNoteType()->Name);
    if (data.HasThumbnailPicture())
        std::printf("    \"thumbnail\": {\"size\": %zu, \"width\": %d, \"height\": %d},\n",
                    data.Thumbnail().Data().size(), data.Thumbnail().Width(),
                    data.Thumbnail().Height());
    else
        std::printf("    \"thumbnail\": null,\n");
    std::printf("    \"xmp\": %s\n  }%s\n", data.HasXMP() ? "true" : "false", last ? "" : ",");
}

int Run(const std::vector<std::string>& args);
const TCliCommand Command{
    "tags",
    "Usage: quillet-cli tags [--json] FILE...\n\n"
    "Prints, for each file, every tag of every section that holds tags or load errors: the\n"
    "section, the tag ID in hex, the data type, the element count and the value as text\n"
    "(long values are cut at 120 characters); then the section's load errors, the maker-note\n"
    "class chosen, the thumbnail's size and whether an XMP packet is present. A file that\n"
    "cannot be read to its end reports what was read and the error on stderr.\n\n"
    "--json prints one JSON array with one object per file:\n"
    "  file        the file name as given\n"
    "  error       present only when reading failed: the error message\n"
    "  sections    array of {name, loadErrors: [names], tags: [{id, type, count, value}]};\n"
    "              name is skMain, skExif, skInterop, skGPS, skThumbnail or skMakerNote,\n"
    "              id is \"0xNNNN\", type a TIFF type name such as \"SHORT\", value the full text\n"
    "  makerNote   the maker-note class, such as \"TCanonMakerNote\" or "
    "\"TUnrecognizedMakerNote\"\n"
    "  thumbnail   {size, width, height} in bytes and pixels, or null\n"
    "  xmp         true when the file holds an XMP packet\n"
    "The exit status is 1 when any file failed, else 0.\n",
    Run};

int Run(const std::vector<std::string>& args) {
    bool json;
    std::vector<std::string> files;
    if (const int usage = ParseJSONAndFiles(Command, args, json, files); usage != ecSuccess)
        return usage;
    int result = ecSuccess;
    if (json) std::printf("[\n");
    for (size_t i = 0; i < files.size(); ++i) {
        TFileReport report;
        report.FileName = files[i];
        Load(report);
        try {
            if (json)
                PrintJSON(report, i + 1 == files.size());
            else
                PrintText(report);
        } catch (const std::exception& e) {
            if (report.Error.empty()) report.Error = e.what();
        }
        if (!report.Error.empty()) {
            std::fflush(stdout);
            ReportFileError(report.FileName, report.Error);
            result = ecFileFailed;
        }
    }
    if (json) std::printf("]\n");
    return result;
}
} // namespace

QUILLET_CLI_COMMAND(Tags, Command);

} // namespace Quillet::Cli
