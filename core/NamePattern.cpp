#include "NamePattern.h"

#include "platform/Digits.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/TextFormat.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <unordered_set>

#include <unistd.h>

namespace Quillet {

namespace {

// Names above this many bytes fail on some file systems and in many programs, whatever
// the folder's own limit says.
constexpr size_t MaxNameBytes = 255;
// What a name holds on FAT, exFAT and NTFS, and on Windows shares, besides "/".
constexpr std::string_view WindowsForbidden = ":*?\"<>|\\";
constexpr std::string_view DateParts = "JJJJ, JJ, MM, TT";
constexpr std::string_view TimeParts = "hh, mm, ss";

char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string Folded(std::string_view text) {
    std::string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(), FoldAscii);
    return folded;
}

// Whether form holds any of parts: a form of none of them would give the same name to
// every picture.
bool FormHasPart(std::string_view form, std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts)
        if (form.find(part) != std::string_view::npos) return true;
    return false;
}

TPatternPiece ParseField(std::string_view inside) {
    const size_t colon = inside.find(':');
    const std::string_view name = inside.substr(0, colon);
    const bool hasForm = colon != std::string_view::npos;
    const std::string_view form = hasForm ? inside.substr(colon + 1) : std::string_view();
    const std::string folded = Folded(name);
    TPatternPiece piece;
    piece.Text = std::string(inside);
    piece.Form = std::string(form);
    if (folded == "datum") {
        piece.Field = TNameField::nfDate;
        if (!hasForm) piece.Form = "JJJJ-MM-TT";
        if (!FormHasPart(piece.Form, {"JJ", "MM", "TT"}))
            throw EConvertError(Format(Texts::SFormWithoutParts, {inside, DateParts}));
    } else if (folded == "zeit") {
        piece.Field = TNameField::nfTime;
        if (!hasForm) piece.Form = "hh-mm-ss";
        if (!FormHasPart(piece.Form, {"hh", "mm", "ss"}))
            throw EConvertError(Format(Texts::SFormWithoutParts, {inside, TimeParts}));
    } else if ((folded == "kamera" || folded == "name") && !hasForm) {
        piece.Field = folded == "kamera" ? TNameField::nfCamera : TNameField::nfName;
    } else if (folded == "nr") {
        // {Nr} alone counts 1, 2, 3; {Nr:01} gives the width and the first number.
        piece.Field = TNameField::nfDayCounter;
        if (!hasForm) piece.Form = "1";
        if (piece.Form.empty() ||
            !std::all_of(piece.Form.begin(), piece.Form.end(), IsAsciiDigit<char>))
            throw EConvertError(Format(Texts::SCounterFormNotNumber, {inside}));
        const TNumberPattern numbers = ParseNumberPattern(piece.Form);
        piece.Width = numbers.Width;
        piece.Start = numbers.Start;
    } else {
        throw EConvertError(Format(Texts::SUnknownField, {inside}));
    }
    return piece;
}

void AppendText(std::vector<TPatternPiece>& pieces, std::string_view text) {
    if (text.empty()) return;
    if (pieces.empty() || pieces.back().Field != TNameField::nfText)
        pieces.push_back({TNameField::nfText, {}, {}, 0, 0});
    pieces.back().Text += text;
}

// The last run of digits in the pattern's literal text becomes the counter over the whole
// list, as in a pattern without fields.
void TakeListCounter(std::vector<TPatternPiece>& pieces) {
    for (size_t i = pieces.size(); i-- > 0;) {
        if (pieces[i].Field != TNameField::nfText) continue;
        const std::string& text = pieces[i].Text;
        const auto last = std::find_if(text.rbegin(), text.rend(), IsAsciiDigit<char>);
        if (last == text.rend()) continue;
        const TNumberPattern numbers = ParseNumberPattern(text);
        TPatternPiece counter{TNameField::nfListCounter, {}, {}, numbers.Width, numbers.Start};
        std::vector<TPatternPiece> replaced;
        if (!numbers.Prefix.empty())
            replaced.push_back({TNameField::nfText, numbers.Prefix, {}, 0, 0});
        replaced.push_back(counter);
        if (!numbers.Suffix.empty())
            replaced.push_back({TNameField::nfText, numbers.Suffix, {}, 0, 0});
        pieces.erase(pieces.begin() + std::ptrdiff_t(i));
        pieces.insert(pieces.begin() + std::ptrdiff_t(i), replaced.begin(), replaced.end());
        return;
    }
}

std::string TwoDigits(int n) {
    return NumberText(n, 2);
}

std::string DateText(std::string_view form, const TDateParts& date) {
    std::string text;
    for (size_t i = 0; i < form.size();) {
        const std::string_view rest = form.substr(i);
        if (rest.starts_with("JJJJ")) {
            text += NumberText(date.Year, 4);
            i += 4;
        } else if (rest.starts_with("JJ")) {
            text += TwoDigits(date.Year % 100);
            i += 2;
        } else if (rest.starts_with("MM")) {
            text += TwoDigits(date.Month);
            i += 2;
        } else if (rest.starts_with("TT")) {
            text += TwoDigits(date.Day);
            i += 2;
        } else {
            text += form[i++];
        }
    }
    return text;
}

std::string TimeText(std::string_view form, const TTimeParts& time) {
    std::string text;
    for (size_t i = 0; i < form.size();) {
        const std::string_view rest = form.substr(i);
        if (rest.starts_with("hh")) {
            text += TwoDigits(time.Hour);
        } else if (rest.starts_with("mm")) {
            text += TwoDigits(time.Minute);
        } else if (rest.starts_with("ss")) {
            text += TwoDigits(time.Second);
        } else {
            text += form[i++];
            continue;
        }
        i += 2;
    }
    return text;
}

// A capture day as a number, the key of the per-day counter.
int64_t DayKey(TDateTime value) {
    if (value == 0) return INT64_MIN;
    const TDateParts date = DecodeDate(value);
    return int64_t(date.Year) * 10000 + date.Month * 100 + date.Day;
}

struct TExpanded {
    std::string Stem;
    unsigned Marks = nmNone;
    // The first field that gave no text, for the message when nothing is left.
    std::string EmptyField;
};

TExpanded Expand(const TNamePattern& pattern, std::string_view face, const TNameFacts& facts,
                 int index, int dayIndex) {
    TExpanded result;
    TDateParts date;
    TTimeParts time;
    if (facts.CaptureTime != 0) DecodeDateTime(facts.CaptureTime, date, time);
    for (const TPatternPiece& piece : pattern.Pieces()) {
        std::string text;
        switch (piece.Field) {
        case TNameField::nfText:
            result.Stem += piece.Text;
            continue;
        case TNameField::nfDate:
            if (facts.CaptureTime != 0) text = DateText(piece.Form, date);
            break;
        case TNameField::nfTime:
            if (facts.CaptureTime != 0) text = TimeText(piece.Form, time);
            break;
        case TNameField::nfCamera:
            text = facts.Camera;
            break;
        case TNameField::nfName:
            text = std::string(StemOf(face));
            break;
        case TNameField::nfDayCounter:
            text = NumberText(int64_t(piece.Start) + dayIndex, piece.Width);
            break;
        case TNameField::nfListCounter:
            text = NumberText(int64_t(piece.Start) + index, piece.Width);
            break;
        }
        if (text.empty()) {
            result.Marks |= nmFieldEmpty;
            if (result.EmptyField.empty()) result.EmptyField = piece.Text;
        }
        result.Stem += text;
    }
    return result;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Forbidden characters to "_", runs of blanks to one, no blank at either end, no leading
// dot (which would hide the picture from every file list).
void Clean(TExpanded& name, const TNameRules& rules) {
    std::string clean;
    clean.reserve(name.Stem.size());
    for (const char c : name.Stem) {
        const auto byte = static_cast<unsigned char>(c);
        const bool forbidden = c == '/' || c == '\0' ||
                               (!rules.Forbidden.empty() &&
                                (byte < 0x20 || rules.Forbidden.find(c) != std::string_view::npos));
        if (forbidden) {
            clean += '_';
            name.Marks |= nmReplaced;
        } else if (IsBlank(c) && (clean.empty() || IsBlank(clean.back()))) {
            continue;
        } else {
            clean += c;
        }
    }
    while (!clean.empty() && IsBlank(clean.back()))
        clean.pop_back();
    if (!clean.empty() && clean.front() == '.') {
        clean.front() = '_';
        name.Marks |= nmReplaced;
    }
    name.Stem = std::move(clean);
}

// stem cut to at most bytes, never inside a UTF-8 character, without a blank at its end.
std::string CutStem(std::string_view stem, size_t bytes) {
    if (stem.size() <= bytes) return std::string(stem);
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(stem[end]) & 0xC0) == 0x80)
        --end;
    std::string cut(stem.substr(0, end));
    while (!cut.empty() && IsBlank(cut.back()))
        cut.pop_back();
    return cut;
}

} // namespace

TNamePattern TNamePattern::Parse(std::string_view trimmedPattern) {
    TNamePattern pattern;
    if (trimmedPattern.find('{') == std::string_view::npos) {
        pattern.FNumbers = ParseNumberPattern(trimmedPattern);
        return pattern;
    }
    pattern.FHasFields = true;
    for (size_t at = 0; at < trimmedPattern.size();) {
        const size_t open = trimmedPattern.find('{', at);
        AppendText(pattern.FPieces, trimmedPattern.substr(at, open - at));
        if (open == std::string_view::npos) break;
        const size_t close = trimmedPattern.find('}', open);
        if (close == std::string_view::npos)
            throw EConvertError(Format(Texts::SUnclosedField, {trimmedPattern.substr(open + 1)}));
        pattern.FPieces.push_back(ParseField(trimmedPattern.substr(open + 1, close - open - 1)));
        at = close + 1;
    }
    TakeListCounter(pattern.FPieces);
    return pattern;
}

TNameRules NameRulesFor(std::string_view fileSystemName, size_t nameLimit) {
    static constexpr std::string_view windowsLike[] = {"vfat", "exfat", "ntfs", "ntfs3",
                                                       "fuse", "smb2",  "cifs"};
    const bool restricted = std::find(std::begin(windowsLike), std::end(windowsLike),
                                      fileSystemName) != std::end(windowsLike);
    return {restricted ? WindowsForbidden : std::string_view(), std::min(nameLimit, MaxNameBytes)};
}

TNameRules NameRulesOf(const std::string& folderPath) {
    const long limit = ::pathconf(folderPath.c_str(), _PC_NAME_MAX);
    return NameRulesFor(FileSystemName(folderPath), limit > 0 ? size_t(limit) : NAME_MAX);
}

TNamingPlan PlanNaming(const TNamePattern& pattern, const std::vector<TPictureGroup>& groups,
                       const std::vector<TNameFacts>& facts, const TNameRules& rules) {
    TNamingPlan plan;
    if (!pattern.HasFields()) {
        plan.Steps = PlanGroupNumbering(pattern.Numbers(), groups);
        plan.Marks.assign(groups.size(), nmNone);
        return plan;
    }
    std::unordered_map<int64_t, int> picturesOfDay;
    // The names given so far, in one letter case: a file system that ignores case would
    // see two of them as one.
    std::unordered_set<std::string> taken;
    // Per name the copy number to try first, so that a long burst is not searched anew.
    std::unordered_map<std::string, int> nextCopy;
    for (size_t g = 0; g < groups.size(); ++g) {
        const TPictureGroup& group = groups[g];
        const TNameFacts& fact = facts.at(g);
        const int dayIndex = picturesOfDay[DayKey(fact.CaptureTime)]++;
        TExpanded name = Expand(pattern, group.Face, fact, int(g), dayIndex);
        Clean(name, rules);
        if (name.Stem.empty())
            throw EConvertError(Format(Texts::SNoNameFromPattern, {group.Face, name.EmptyField}));

        std::vector<std::string_view> tails{MemberTail(group.Face, group.Face)};
        for (const std::string& member : group.Companions)
            tails.push_back(MemberTail(group.Face, member));
        size_t longestTail = 0;
        for (std::string_view tail : tails)
            longestTail = std::max(longestTail, tail.size());
        // Room for the longest member's temporary name.
        const size_t room =
            rules.Limit - std::min(rules.Limit, longestTail + TemporaryNameMark.size());

        std::string stem;
        int& nextFree = nextCopy[Folded(name.Stem + std::string(tails[0]))];
        for (int copy = std::max(nextFree, 1);; ++copy) {
            const std::string suffix =
                copy == 1 ? std::string() : " (" + std::to_string(copy) + ")";
            stem = CutStem(name.Stem, room - std::min(room, suffix.size())) + suffix;
            if (stem.size() < name.Stem.size() + suffix.size()) name.Marks |= nmShortened;
            if (copy > 1) name.Marks |= nmNumbered;
            if (std::none_of(tails.begin(), tails.end(), [&](std::string_view tail) {
                    return taken.count(Folded(stem + std::string(tail))) != 0;
                })) {
                nextFree = copy + 1;
                break;
            }
        }
        if (stem.empty())
            throw EConvertError(Format(Texts::SNoNameFromPattern, {group.Face, name.EmptyField}));
        for (std::string_view tail : tails)
            taken.insert(Folded(stem + std::string(tail)));

        const std::string mark(TemporaryNameMark);
        plan.Steps.push_back(
            {group.Face, mark + stem + std::string(tails[0]), stem + std::string(tails[0]), g});
        for (size_t m = 0; m < group.Companions.size(); ++m)
            plan.Steps.push_back({group.Companions[m], mark + stem + std::string(tails[m + 1]),
                                  stem + std::string(tails[m + 1]), g});
        plan.Marks.push_back(name.Marks);
    }
    return plan;
}

void MarkTakenNames(const std::string& folderPath, TNamingPlan& plan) {
    const std::vector<int> blocked = BlockedSteps(folderPath, plan.Steps);
    for (size_t i = 0; i < plan.Steps.size(); ++i)
        if (blocked[i] != 0 && plan.Steps[i].Group < plan.Marks.size())
            plan.Marks[plan.Steps[i].Group] |= nmTaken;
}

} // namespace Quillet
