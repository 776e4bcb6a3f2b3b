#include "TagFixtures.h"

#include <gtest/gtest.h>

#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

namespace QuilletTest {

void MakePlainJPEG(const std::string& fileName) {
    const auto bytes = ReadFileBytes(QUILLET_SOURCE_DIR "/tests/fixtures/plain-16x16.jpg");
    ASSERT_EQ(bytes.size(), 323u) << "the fixture plain-16x16.jpg is missing or changed";
    WriteFileBytes(fileName, bytes);
}

void SetLocalFileTime(const std::string& fileName, int year, int month, int day, int hour,
                      int minute, int second) {
    tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    const timespec times[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, fileName.c_str(), times, 0), 0);
}

std::vector<uint8_t> PictureData(const std::string& fileName) {
    const std::vector<uint8_t> bytes = ReadFileBytes(fileName);
    // Walk the header segments by their lengths up to SOS, so a 0xFFDA inside EXIF data
    // cannot mislead the search.
    size_t pos = 2;
    while (pos + 4 <= bytes.size() && bytes[pos] == 0xFF) {
        if (bytes[pos + 1] == 0xDA) return {bytes.begin() + long(pos), bytes.end()};
        pos += 2 + (size_t(bytes[pos + 2]) << 8 | bytes[pos + 3]);
    }
    return {};
}

std::string ExiftoolValue(const std::string& fileName, const std::string& tag, bool numeric) {
    std::string out;
    RunCommand("exiftool -s3 " + std::string(numeric ? "-n " : "") + "-" + tag + " " +
                   ShellQuote(fileName),
               &out);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

} // namespace QuilletTest
