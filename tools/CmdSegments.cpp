// quillet-cli segments: the marker segments at the head of JPEG files.

#include "CliCommand.h"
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

void PrintSegments(const std::string& fileName) {
    TFileStream file(fileName, TFileMode::fmOpenRead);
    std::printf("%s:\n", fileName.c_str());
    std::printf("  %10lld  SOI   2\n", 0LL);
    TJPEGMarkers everything;
    everything.set();
    for (const auto& segment : JPEGHeader(file, everything)) {
        const uint8_t marker = segment->MarkerNum();
        std::printf("  %10lld  %-5s %d%s\n", static_cast<long long>(segment->Offset()),
                    JPEGMarkerName(marker).c_str(), segment->TotalSize(),
                    marker == JPEGMarker::APP1 ? App1Kind(*segment) : "");
        // The walk stops behind SOS: the entropy-coded data is not walked.
        if (marker == JPEGMarker::SOS) break;
    }
}

int Run(const std::vector<std::string>& args);
const TCliCommand Command{
    "segments",
    "Usage: quillet-cli segments FILE...\n\n"
    "Prints, for each file, its marker segments in file order up to SOS: the offset of the\n"
    "segment's 0xFF, the marker name and the segment's total size in bytes; APP1 segments are\n"
    "marked Exif or XMP. A file that cannot be read ends with one line on stderr.\n",
    Run};

int Run(const std::vector<std::string>& args) {
    if (args.empty()) return UsageError(Command, "no file given");
    int result = ecSuccess;
    for (const auto& fileName : args) {
        try {
            PrintSegments(fileName);
        } catch (const std::exception& e) {
            std::fflush(stdout);
            ReportFileError(fileName, e.what());
            result = ecFileFailed;
        }
    }
    return result;
}
} // namespace

QUILLET_CLI_COMMAND(Segments, Command);

} // namespace Quillet::Cli
