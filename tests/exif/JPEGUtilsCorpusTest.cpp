// The segment walk over real photos, compared with what exiftool saw in each file.

#include "exif/JPEGUtils.h"
#include "platform/Exception.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>

using namespace Vexa::Exif;

namespace {

// "FFE1:1450 FFDB:132 ..." with the length field of each segment up to SOS.
std::string WalkSummary(const std::string& fileName) {
    Quillet::TFileStream file(fileName, Quillet::TFileMode::fmOpenRead);
    TJPEGMarkers everything;
    everything.set();
    std::string summary;
    for (const auto& segment : JPEGHeader(file, everything)) {
        char item[32];
        std::snprintf(item, sizeof item, "%sFF%02X:%d", summary.empty() ? "" : " ",
                      segment->MarkerNum(), segment->TotalSize() - 2);
        summary += item;
        if (segment->MarkerNum() == JPEGMarker::SOS) break;
    }
    return summary;
}

// The marker and length of each segment exiftool listed, without its kind
// ("FFE1:1450:exif FFED:158:photoshop 3.0 ...").
std::string ExpectedSummary(const std::string& truthSegments) {
    static const std::regex item("FF[0-9A-F]{2}:[0-9]+");
    std::string summary;
    for (auto it = std::sregex_iterator(truthSegments.begin(), truthSegments.end(), item);
         it != std::sregex_iterator(); ++it)
        summary += (summary.empty() ? "" : " ") + it->str();
    return summary;
}

TEST(JPEGUtilsCorpus, WalkMatchesExiftoolOnEveryFile) {
    QUILLET_REQUIRE_CORPUS();
    QUILLET_REQUIRE_TOOL("python3");
    const auto corpus = QuilletTest::CorpusDir();
    // truth.json as "file<TAB>segments<TAB>segment_error" lines.
    std::string table;
    // Kinds may hold line breaks, which become blanks.
    ASSERT_EQ(QuilletTest::RunCommand("python3 -c 'import json,sys\n"
                                      "for k,v in json.load(open(sys.argv[1])).items():\n"
                                      "  print(k, (v.get(\"segments\") or \"\").replace(chr(10), "
                                      "chr(32)), v.get(\"segment_error\") or \"\", sep=chr(9))' " +
                                          QuilletTest::ShellQuote((corpus / "truth.json").string()),
                                      &table),
              0);
    std::istringstream lines(table);
    std::string line;
    int compared = 0, damaged = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name, segments, error;
        std::getline(fields, name, '\t');
        std::getline(fields, segments, '\t');
        std::getline(fields, error, '\t');
        const auto path = corpus / "jpeg" / name;
        if (!std::filesystem::exists(path)) continue;
        if (error.empty()) {
            EXPECT_EQ(WalkSummary(path.string()), ExpectedSummary(segments)) << name;
            ++compared;
        } else {
            // Damaged on purpose: our own error or a quiet end, never a crash.
            try {
                WalkSummary(path.string());
            } catch (const Quillet::Exception&) {
            }
            ++damaged;
        }
    }
    EXPECT_GT(compared, 100);
    std::printf("compared %d files, walked %d damaged files\n", compared, damaged);
}

} // namespace
