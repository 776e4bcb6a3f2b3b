// quillet-cli segments: the marker segments at the head of JPEG files.

#include "CliCommand.h"
#include "exif/JPEGUtils.h"
#include "platform/Streams.h"

#include <cstdio>
#include <cstring>
#include <exception>

namespace Quillet::Cli {

namespace {
using namespace Vexa::Exif;

constexpr char ExifSignature[] = "Exif\0\0";
constexpr char XMPSignature[] = "http://ns.adobe.com/xap/1.0/";

const char* App1Kind(IFoundJPEGSegment& segment) {
    const auto size = segment.Data().Size();
    const char* payload = reinterpret_cast<const char*>(segment.Data().Memory());
    if (size >= 6 && std::memcmp(payload, ExifSignature, 6) == 0) return " Exif";
    if (size >= int64_t(sizeof XMPSignature) && std::memcmp(payload, XMPSignature, sizeof XMPSignature) == 0)
        return " XMP";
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
    "segments", "list the marker segments of JPEG files",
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
