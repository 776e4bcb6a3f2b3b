#include "NameDate.h"

#include "platform/Digits.h"

namespace Quillet {

namespace {

constexpr int FirstNameYear = 1900;
constexpr int LastNameYear = 2099;
// PXL_20240715_080910123: the milliseconds glued to the time.
constexpr size_t MillisecondDigits = 3;

// A cursor over the name that reads the parts of a date and takes nothing on a mismatch.
class TReader {
public:
    TReader(std::string_view text, size_t at) : FText(text), FAt(at) {}
    size_t At() const { return FAt; }
    bool AtDigit() const { return DigitAt(FText, FAt); }

    // Exactly count digits.
    bool Number(size_t count, int& value) { return ReadDigits(FText, FAt, count, count, value); }
    bool Text(std::string_view expected) {
        if (FText.substr(FAt, expected.size()) != expected) return false;
        FAt += expected.size();
        return true;
    }
    // One of the characters; which one in found.
    bool OneOf(std::string_view characters, char& found) {
        if (FAt >= FText.size() || characters.find(FText[FAt]) == std::string_view::npos)
            return false;
        found = FText[FAt++];
        return true;
    }

private:
    std::string_view FText;
    size_t FAt;
};

struct TParts {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
    bool HasTime = false;
};

// "yyyyMMdd" or "yyyy-MM-dd" with one separator of "-_." throughout.
bool ReadDate(TReader& reader, TParts& parts) {
    if (!reader.Number(4, parts.Year)) return false;
    char separator;
    if (!reader.OneOf("-_.", separator))
        return reader.Number(2, parts.Month) && reader.Number(2, parts.Day);
    char again;
    return reader.Number(2, parts.Month) && reader.OneOf("-_.", again) && again == separator &&
           reader.Number(2, parts.Day);
}

// "HHmmss" (with milliseconds after it) or "HH.mm.ss" with one separator of ".-:"; there
// the hour may have one digit.
bool ReadClock(TReader& reader, TParts& parts) {
    TReader shortHour = reader;
    char separator;
    if (shortHour.Number(1, parts.Hour) && shortHour.OneOf(".-:", separator))
        reader = shortHour;
    else if (!reader.Number(2, parts.Hour))
        return false;
    else if (!reader.OneOf(".-:", separator)) {
        if (!reader.Number(2, parts.Minute) || !reader.Number(2, parts.Second)) return false;
        int milliseconds;
        TReader glued = reader;
        if (glued.Number(MillisecondDigits, milliseconds) && !glued.AtDigit()) reader = glued;
        return true;
    }
    char again;
    return reader.Number(2, parts.Minute) && reader.OneOf(".-:", again) && again == separator &&
           reader.Number(2, parts.Second);
}

// " AM" or " PM" after the time, the blank also the narrow no-break space some systems
// put there; the hour then counts 1 to 12.
bool ReadHalfDay(TReader& reader, TParts& parts) {
    for (const std::string_view blank : {std::string_view(" "), std::string_view("\xE2\x80\xAF")}) {
        TReader probe = reader;
        if (!probe.Text(blank)) continue;
        const bool pm = probe.Text("PM");
        if (!pm && !probe.Text("AM")) continue;
        if (parts.Hour < 1 || parts.Hour > 12) return false;
        parts.Hour = parts.Hour % 12 + (pm ? 12 : 0);
        reader = probe;
        return true;
    }
    return true;
}

// The date at the reader, and the time after it where one follows; false when no date
// stands there or when what follows the date looks like a time but is none.
bool ReadDateTime(TReader& reader, TParts& parts) {
    if (!ReadDate(reader, parts) || reader.AtDigit()) return false;
    TReader time = reader;
    char separator;
    if (!time.Text(" at ") && !time.OneOf(" _-T", separator)) return true;
    TParts clock = parts;
    if (!ReadClock(time, clock) || time.AtDigit()) return true;
    if (!ReadHalfDay(time, clock)) return false;
    if (clock.Hour > 23 || clock.Minute > 59 || clock.Second > 59) return false;
    parts = clock;
    parts.HasTime = true;
    reader = time;
    return true;
}

} // namespace

std::optional<TNameDate> DateFromName(std::string_view fileName) {
    if (const size_t slash = fileName.rfind('/'); slash != std::string_view::npos)
        fileName.remove_prefix(slash + 1);
    for (size_t i = 0; i < fileName.size(); ++i) {
        if (!IsAsciiDigit(fileName[i]) || (i > 0 && IsAsciiDigit(fileName[i - 1]))) continue;
        TReader reader(fileName, i);
        TParts parts;
        if (!ReadDateTime(reader, parts)) continue;
        if (parts.Year < FirstNameYear || parts.Year > LastNameYear) continue;
        TDateTime value;
        if (!TryEncodeDateTime(parts.Year, parts.Month, parts.Day, parts.Hour, parts.Minute,
                               parts.Second, 0, value))
            continue;
        return TNameDate{value, parts.HasTime};
    }
    return std::nullopt;
}

} // namespace Quillet
