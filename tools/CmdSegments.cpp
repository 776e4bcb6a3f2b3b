// quillet-cli segments: the marker segments at the head of JPEG files.

#include "CliCommand.h"
#include "CliTexts.h"
#include "exif/Exif.h"
#include "exif/JPEGUtils.h"
#include "exif/XMPUtils.h"
#include "platform/Streams.h"

#include <cstdio>
#include <exception>
#include <string_view>

namespace Quillet::Cli {

namespace {
using namespace Vexa::Exif;

const char* App1Kind(IFoundJPEGSegment& segment) {
    const std::string_view payload(reinterpret_cast<const char*>(segment.Data().Memory()),
                                   static_cast<size_t>(segment.Data().Size()));
    if (payload.starts_with(ExifHeaderSignature)) return " Exif";
    if (payload.starts_with(XMPSignature)) return " XMP";
    return "";
}

// The lines of one file, printed only once the whole head was read: a file that fails
// shows nothing on stdout.
std::string SegmentLines(const std::string& fileName) {
    TFileStream file(fileName, TFileMode::fmOpenRead);
    TJPEGMarkers everything;
    everything.set();
    const auto segments = JPEGHeader(file, everything);
    std::string lines = TextValue(fileName) + ":\n";
    char line[64];
    std::snprintf(line, sizeof line, "  %10lld  SOI   2\n", 0LL);
    lines += line;
    for (const auto& segment : segments) {
        const uint8_t marker = segment->MarkerNum();
        std::snprintf(line, sizeof line, "  %10lld  %-5s %d%s\n",
                      static_cast<long long>(segment->Offset()), JPEGMarkerName(marker).c_str(),
                      segment->TotalSize(), marker == JPEGMarker::APP1 ? App1Kind(*segment) : "");
        lines += line;
        // The walk stops behind SOS: the entropy-coded data is not walked.
        if (marker == JPEGMarker::SOS) break;
    }
    return lines;
}

int Run(const TParsedArgs& args) {
    if (args.Operands.empty()) return UsageError("segments", Texts::SNoFileGiven);
    return ForEachFile(args.Operands, [](const std::string& fileName) {
        const std::string lines = SegmentLines(fileName);
        std::fputs(lines.c_str(), stdout);
    });
}
} // namespace

QUILLET_CLI_COMMAND(Segments, "segments", Run);

} // namespace Quillet::Cli
