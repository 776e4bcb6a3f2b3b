// The typed properties of every undamaged photo of the corpus, compared with what exiftool
// read from the same file.

#include "TestSupport.h"

#include "exif/Exif.h"
#include "platform/DateTime.h"
#include "platform/TextConv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sstream>

using namespace Vexa::Exif;

namespace {

// exiftool's values of one file; a missing value is an empty optional.
struct TTruth {
    std::string Name;
    std::map<std::string, std::string> Values;
    std::optional<std::string> Get(const std::string& key) const {
        const auto it = Values.find(key);
        return it == Values.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
};

std::string FromHex(const std::string& hex) {
    std::string text;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        text += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return text;
}

// truth.json of the undamaged files as lines "name key=hex key=hex ...".
std::vector<TTruth> LoadTruth(const std::filesystem::path& corpus) {
    static const char* script =
        "import json,sys\n"
        "keys=['DateTimeOriginal','ModifyDate','CreateDate','Orientation','Make','Model','FNumber',"
        "\n"
        "      "
        "'ExposureTime','FocalLength','GPSLatitude','GPSLatitudeRef','GPSLongitude','"
        "GPSLongitudeRef',\n"
        "      'XPComment','UserComment']\n"
        "for name,v in json.load(open(sys.argv[1])).items():\n"
        "  if not isinstance(v,dict) or v.get('damaged'): continue\n"
        "  t=v.get('tags',{})\n"
        "  print(name, *[k+'='+str(t[k]).encode().hex() for k in keys if k in t and t[k]!=''])\n";
    std::string output;
    EXPECT_EQ(QuilletTest::RunCommand("python3 -c " + QuilletTest::ShellQuote(script) + " " +
                                          QuilletTest::ShellQuote((corpus / "truth.json").string()),
                                      &output),
              0);
    std::vector<TTruth> files;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        TTruth truth;
        words >> truth.Name;
        std::string word;
        while (words >> word) {
            const size_t eq = word.find('=');
            truth.Values[word.substr(0, eq)] = FromHex(word.substr(eq + 1));
        }
        files.push_back(truth);
    }
    return files;
}

// exiftool prints a date-time tag as stored; "YYYY:MM:DD HH:MM:SS" when it is a valid one.
std::optional<std::string> ValidDateText(const std::optional<std::string>& text) {
    if (!text || text->size() != 19 || (*text)[4] != ':' || (*text)[7] != ':') return std::nullopt;
    int y, mo, d, h, mi, s;
    if (std::sscanf(text->c_str(), "%4d:%2d:%2d %2d:%2d:%2d", &y, &mo, &d, &h, &mi, &s) != 6)
        return std::nullopt;
    using namespace std::chrono;
    const year_month_day date{year(y), month(unsigned(mo)), day(unsigned(d))};
    if (!date.ok() || h > 23 || mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0) return std::nullopt;
    return *text;
}

std::optional<std::string> OurDateText(TDateTime value) {
    if (value == 0) return std::nullopt;
    return DateTimeToExifString(value);
}

std::string TrimRight(std::string text) {
    while (!text.empty() && static_cast<uint8_t>(text.back()) <= ' ')
        text.pop_back();
    return text;
}

bool SameNumber(const std::optional<std::string>& truth, TFractionValue ours) {
    if (!truth) return ours.MissingOrInvalid();
    const double expected = std::stod(*truth);
    return !ours.MissingOrInvalid() &&
           std::fabs(expected - ours.Quotient()) <= 1e-6 * std::max(1.0, expected);
}

bool SameCoordinate(const std::optional<std::string>& truth,
                    const std::optional<std::string>& reference, const TGPSCoordinate& ours) {
    const bool missing = ours.Degrees().MissingOrInvalid() || ours.Minutes().MissingOrInvalid();
    if (!truth) return missing;
    if (missing) return false;
    const double degrees = ours.Degrees().Quotient() + ours.Minutes().Quotient() / 60 +
                           ours.Seconds().Quotient() / 3600;
    return std::fabs(std::stod(*truth) - degrees) < 1e-7 &&
           (reference ? std::string(1, ours.Direction()) == *reference : ours.Direction() == '\0');
}

// Where our rules and exiftool's part on purpose.
const std::set<std::pair<std::string, std::string>> RuleDifferences = {
    // A UserComment whose character code is undefined (eight zero bytes) is no comment for
    // us; exiftool shows the bytes as text.
    {"exiftool-exiftool__Ricoh2.jpg", "Comments"},
    {"mono-taglib-sharp__sample_canon_zoombrowser.jpg", "Comments"},
    // A latitude of one element has no minutes, so no position for us; exiftool shows the
    // degrees alone.
    {"python-pillow-Pillow__exif_gps.jpg", "GPSLatitude"},
};

TEST(ExifPropertiesCorpus, TypedPropertiesAgreeWithExiftool) {
    QUILLET_REQUIRE_CORPUS();
    QUILLET_REQUIRE_TOOL("python3");
    const auto corpus = QuilletTest::CorpusDir();
    std::map<std::string, int> agreed, differed;
    int files = 0;
    for (const TTruth& truth : LoadTruth(corpus)) {
        const auto path = corpus / "jpeg" / truth.Name;
        if (!std::filesystem::exists(path)) continue;
        ++files;
        TExifData data;
        data.LoadFromJPEG(path.string());

        const auto check = [&](const std::string& property, bool same, const std::string& detail) {
            const bool expectedToDiffer = RuleDifferences.count({truth.Name, property}) > 0;
            EXPECT_EQ(same, !expectedToDiffer) << truth.Name << " " << property << ": " << detail;
            ++(same ? agreed : differed)[property];
        };
        const auto checkDate = [&](const std::string& property, const char* key, TDateTime value) {
            const auto expected = ValidDateText(truth.Get(key));
            const auto ours = OurDateText(value);
            check(property, expected == ours,
                  truth.Get(key).value_or("(none)") + " / " + ours.value_or("(none)"));
        };
        checkDate("DateTimeOriginal", "DateTimeOriginal", data.DateTimeOriginal());
        checkDate("DateTime", "ModifyDate", data.DateTime());
        checkDate("DateTimeDigitized", "CreateDate", data.DateTimeDigitized());

        const int orientation = static_cast<int>(data.Orientation());
        check("Orientation", std::stoi(truth.Get("Orientation").value_or("0")) == orientation,
              std::to_string(orientation));
        const auto make = TrimRight(data.CameraMake()), model = TrimRight(data.CameraModel());
        check("CameraMake", TrimRight(truth.Get("Make").value_or("")) == make, make);
        check("CameraModel", TrimRight(truth.Get("Model").value_or("")) == model, model);

        check("FNumber", SameNumber(truth.Get("FNumber"), data.FNumber()),
              FractionToString(data.FNumber()));
        check("ExposureTime", SameNumber(truth.Get("ExposureTime"), data.ExposureTime()),
              FractionToString(data.ExposureTime()));
        check("FocalLength", SameNumber(truth.Get("FocalLength"), data.FocalLength()),
              FractionToString(data.FocalLength()));

        check("GPSLatitude",
              SameCoordinate(truth.Get("GPSLatitude"), truth.Get("GPSLatitudeRef"),
                             data.GPSLatitude()),
              data.GPSLatitude().AsString());
        check("GPSLongitude",
              SameCoordinate(truth.Get("GPSLongitude"), truth.Get("GPSLongitudeRef"),
                             data.GPSLongitude()),
              data.GPSLongitude().AsString());

        const std::string comment = TrimRight(Quillet::Utf16ToUtf8(data.Comments()));
        const std::string expected =
            TrimRight(truth.Get("XPComment").value_or(truth.Get("UserComment").value_or("")));
        check("Comments", expected == comment, comment);
    }
    EXPECT_GT(files, 100);
    std::printf("%d undamaged files\n", files);
    for (const auto& [property, count] : agreed)
        std::printf("%-18s %3d agree, %d differ\n", property.c_str(), count, differed[property]);
}

} // namespace
