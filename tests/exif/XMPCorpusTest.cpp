// The XMP packets of real photos: each one exiftool can read loads, and after a change the
// generated packet gives exiftool the same values as the original.

#include "exif/JPEGUtils.h"
#include "exif/XMPUtils.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

using namespace Vexa::Exif;
using namespace QuilletTest;

namespace {

// The payload of the first APP1 segment that carries the XMP signature, or empty.
std::string XMPPayload(const fs::path& jpeg) {
    try {
        Quillet::TFileStream stream(jpeg.string(), Quillet::TFileMode::fmOpenRead);
        for (const auto& segment : JPEGHeader(stream, MakeJPEGMarkers({JPEGMarker::APP1}))) {
            const auto& bytes = segment->Data().Bytes();
            std::string payload(bytes.begin(), bytes.end());
            if (payload.starts_with(XMPSignature)) return payload;
        }
    } catch (const Quillet::Exception&) {
    }
    return {};
}

// exiftool's XMP tags of every file in a folder, keyed by file name, each a sorted list
// of "-Group:Tag=value" lines.
std::map<std::string, std::string> ExiftoolXMPOfFolder(const fs::path& folder) {
    std::string output;
    EXPECT_EQ(RunCommand("exiftool -q -a -args -G1 -n -XMP:all --XMPToolkit " +
                             ShellQuote(folder.string()),
                         &output),
              0);
    std::map<std::string, std::vector<std::string>> lines;
    std::istringstream in(output);
    std::string line, current;
    while (std::getline(in, line)) {
        if (line.starts_with("======== "))
            current = fs::path(line.substr(9)).filename().string();
        else if (!current.empty())
            lines[current].push_back(line);
    }
    std::map<std::string, std::string> result;
    for (auto& [name, tagLines] : lines) {
        // An empty structure or array is shown with the blanks between its tags, one dot
        // for each line break: those differ with the layout and carry nothing.
        for (auto& tagLine : tagLines) {
            const size_t value = tagLine.find('=') + 1;
            if (tagLine.find_first_not_of(". ", value) == std::string::npos) tagLine.erase(value);
        }
        std::sort(tagLines.begin(), tagLines.end());
        for (const auto& tagLine : tagLines)
            result[name] += tagLine + "\n";
    }
    return result;
}

void WriteText(const fs::path& path, std::string_view text) {
    WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

} // namespace

TEST(XMPCorpus, RealPacketsSurviveARewrite) {
    QUILLET_REQUIRE_CORPUS();
    QUILLET_REQUIRE_TOOL("exiftool");
    TTempDir originals, rewritten, unloadable;
    int packets = 0;
    for (const auto& entry : fs::directory_iterator(CorpusDir() / "jpeg")) {
        const std::string payload = XMPPayload(entry.path());
        if (payload.empty()) continue;
        ++packets;
        const std::string name = entry.path().stem().string() + ".xmp";
        WriteText(originals.Path() / name, std::string_view(payload).substr(XMPSignature.size()));

        TXMPPacket packet;
        TUserMemoryStream stream(payload.data(), int64_t(payload.size()));
        if (!packet.TryLoadFromStream(stream)) {
            WriteText(unloadable.Path() / name,
                      std::string_view(payload).substr(XMPSignature.size()));
            continue;
        }
        EXPECT_TRUE(packet.HasSignature());
        const std::u16string about = packet.About();
        packet.SetAbout(about + u"x");
        packet.SetAbout(about);
        Quillet::TMemoryStream out;
        packet.SaveToStream(out);
        const auto& bytes = out.Bytes();
        WriteText(rewritten.Path() / name,
                  std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())
                      .substr(XMPSignature.size()));
    }
    EXPECT_GT(packets, 10);

    // A packet that does not load must be one that an independent parser finds no
    // well-formed XML with an RDF element either (exiftool reads broken packets too).
    if (HaveTool("python3")) {
        std::string loadable;
        RunCommand("python3 -c \"import sys, os, xml.dom.minidom as m\n"
                   "for n in sorted(os.listdir(sys.argv[1])):\n"
                   "  try: d = m.parseString(open(os.path.join(sys.argv[1], n), 'rb').read()"
                   ".replace(bytes(1), b' '))\n"
                   "  except Exception: continue\n"
                   "  if d.getElementsByTagNameNS('http://www.w3.org/1999/02/22-rdf-syntax-ns#', "
                   "'RDF'): print(n)\" " +
                       ShellQuote(unloadable.Path().string()),
                   &loadable);
        EXPECT_EQ(loadable, "");
    }

    const auto before = ExiftoolXMPOfFolder(originals.Path());
    const auto after = ExiftoolXMPOfFolder(rewritten.Path());
    for (const auto& [name, tags] : before) {
        SCOPED_TRACE(name);
        const auto found = after.find(name);
        if (found != after.end()) {
            EXPECT_EQ(found->second, tags);
        }
    }
}
