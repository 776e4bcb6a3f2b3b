// quillet-cli tags: every EXIF tag of JPEG files, as text or as one JSON document.

#include "CliCommand.h"
#include "CliJSON.h"
#include "CliTexts.h"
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
    for (const auto error : AllTiffLoadErrors) {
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
        report.Error = ErrorText(e);
    }
}

void PrintText(TFileReport& report) {
    std::printf("%s:\n", TextValue(report.FileName).c_str());
    TExifData& data = report.Data;
    for (TExifSection& section : data) {
        if (section.Count() == 0 && section.LoadErrors().Empty()) continue;
        std::printf("  [%s]", SectionName(section.Kind()));
        if (!section.LoadErrors().Empty())
            std::printf(" %s: %s", Texts::SLoadErrors,
                        LoadErrorNames(section.LoadErrors()).c_str());
        std::printf("\n");
        for (TExifTag* tag : section) {
            std::string value = BytesToDisplayText(tag->AsString());
            if (value.size() > MaxTextValueLength)
                value = value.substr(0, MaxTextValueLength) + "...";
            value = TextValue(value);
            std::printf("    %s %-9s %6d  %s\n", HexID(tag->ID()).c_str(),
                        TiffDataTypeName(tag->DataType()).c_str(), tag->ElementCount(),
                        value.c_str());
        }
    }
    std::printf("  %s: %s\n", Texts::SMakerNote, data.MakerNoteType()->Name);
    const std::string thumbnail =
        data.HasThumbnailPicture()
            ? Format(Texts::SThumbnailSize, {std::to_string(data.Thumbnail().Data().size()),
                                             std::to_string(data.Thumbnail().Width()),
                                             std::to_string(data.Thumbnail().Height())})
            : Texts::SNoThumbnail;
    std::printf("  %s\n  %s\n", thumbnail.c_str(), data.HasXMP() ? Texts::SHasXMP : Texts::SNoXMP);
}

void PrintJSON(TFileReport& report, bool last) {
    TExifData& data = report.Data;
    std::printf("  {\n    \"file\": %s,\n", JSONFileName(report.FileName).c_str());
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

int Run(const TParsedArgs& args) {
    const std::vector<std::string>& files = args.Operands;
    if (files.empty()) return UsageError("tags", Texts::SNoFileGiven);
    const bool json = args.Has("--json");
    int result = ecSuccess;
    if (json) std::printf("[\n");
    for (size_t i = 0; i < files.size(); ++i) {
        TFileReport report;
        report.FileName = files[i];
        Load(report);
        try {
            if (json) PrintJSON(report, i + 1 == files.size());
            // What was read before an error is still shown; of a file not read at all, nothing.
            else if (report.Error.empty() || !report.Data.Empty())
                PrintText(report);
        } catch (const std::exception& e) {
            if (report.Error.empty()) report.Error = ErrorText(e);
        }
        if (!report.Error.empty()) {
            ReportFileError(report.FileName, report.Error);
            result = ecFileFailed;
        }
    }
    if (json) std::printf("]\n");
    return result;
}
} // namespace

QUILLET_CLI_COMMAND(Tags, "tags", Run);

} // namespace Quillet::Cli
