#include "files/CalcTime.h"

#include "platform/Dialogs.h"
#include "platform/NumText.h"

#include <cmath>
#include <limits>

namespace {

constexpr int64_t kHundredthsPerDay = 8640000;
// The largest time a record holds: 255:59:59.99.
constexpr int64_t kMaxRecordHundredths = 256LL * 360000 - 1;
// Far beyond any observation, small enough that every integer conversion below stays exact.
constexpr long double kMaxJulianDate = 1e10L;
constexpr long double kMaxDays = 1e9L;

// Meeus' constants; 30.60000000001 in place of 30.6001.
constexpr long double kMonthDays = 30.60000000001L;
constexpr long double kInvMonthDays = 1.0L / kMonthDays;
constexpr long double kInvYearDays = 1.0L / 365.25L;
constexpr long double kInvCenturyDays = 1.0L / 36524.25L;

constexpr long double kInv24 = 1.0L / 24;
constexpr long double kInv1440 = 1.0L / 1440;
constexpr long double kInv86400 = 1.0L / 86400;
constexpr long double kInv8640000 = 1.0L / 8640000;

const char* const kErrorReadingDate = " Error reading Date ";

// Nearest integer of v within [lo, hi]; NaN gives lo.
int64_t RoundClamped(long double v, int64_t lo, int64_t hi)
{
    if (!(v >= static_cast<long double>(lo)))
        return lo;
    if (v >= static_cast<long double>(hi))
        return hi;
    return std::llround(v);
}

// Truncation of an integral v into the range of T.
template <class T> T ClampTo(long double v)
{
    constexpr auto lo = static_cast<long double>(std::numeric_limits<T>::min());
    constexpr auto hi = static_cast<long double>(std::numeric_limits<T>::max());
    if (!(v >= lo))
        return std::numeric_limits<T>::min();
    if (v >= hi)
        return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

int FieldNumber(const std::string& text, size_t pos, size_t len)
{
    if (pos >= text.size())
        return 0;
    return kp::StrToIntDef(text.substr(pos, len), 0);
}

std::string TwoDigits(int64_t v)
{
    return (v >= 0 && v < 10) ? "0" + kp::IntToStr(v) : kp::IntToStr(v);
}

// Years outside 1900..2199 have no two-digit form; they are written so that the
// reader's longer-field rule gives them back (2250 as "350", 1850 as "-150").
int64_t YearField(int32_t year)
{
    if (year >= 2200)
        return int64_t(year) - 1900;
    if (year >= 2100)
        return int64_t(year) - 2100;
    if (year >= 2000)
        return int64_t(year) - 2000;
    if (year >= 1900)
        return int64_t(year) - 1900;
    return int64_t(year) - 2000;
}

void SetTimeFields(int64_t hundredths, TDateAndTime& dt)
{
    dt.Hour = static_cast<uint8_t>(hundredths / 360000);
    hundredths %= 360000;
    dt.Minute = static_cast<uint8_t>(hundredths / 6000);
    hundredths %= 6000;
    dt.Second = static_cast<uint8_t>(hundredths / 100);
    dt.Hundredths = static_cast<uint8_t>(hundredths % 100);
}

// Returns the trimmed date text.
std::string CheckedLength(const std::string& text)
{
    std::string date = kp::Trim(text);
    if (date.size() < 8)
        kp::ShowMessage(kErrorReadingDate);
    return date;
}

void ReadDate(TDateAndTime& dt, const std::string& text)
{
    const std::string date = CheckedLength(text);
    dt.Month = static_cast<uint8_t>(FieldNumber(date, 0, 2));
    dt.Day = static_cast<uint8_t>(FieldNumber(date, 3, 2));
    int64_t year = FieldNumber(date, 6, 2);
    if (date.size() > 8) {
        year = FieldNumber(date, 6, std::string::npos);
        if (year == 100)
            year = 0;
    }
    year += year >= 60 ? 1900 : 2000;
    dt.Year = ClampTo<int32_t>(static_cast<long double>(year));
}

// Returns the trimmed time text.
std::string ReadTime(TDateAndTime& dt, const std::string& text)
{
    std::string time = kp::Trim(text);
    if (time.size() < 7)
        kp::ShowMessage(kErrorReadingDate);
    dt.Hour = static_cast<uint8_t>(FieldNumber(time, 0, 2));
    dt.Minute = static_cast<uint8_t>(FieldNumber(time, 3, 2));
    dt.Second = static_cast<uint8_t>(FieldNumber(time, 6, 2));
    dt.Hundredths = 0;
    return time;
}

} // namespace

void TCalcTime::ReadDateTime(TDateAndTime& dt, const std::string& date, const std::string& time) const
{
    ReadDate(dt, date);
    ReadTime(dt, time);
    dt.MinutesAhead = MinutesAhead;
}

void TCalcTime::ReadDateTimeObs(TDateAndTime& dt, const std::string& date, const std::string& timeObs) const
{
    ReadDate(dt, date);
    const std::string time = ReadTime(dt, timeObs);
    if (time.size() > 10)
        dt.Hundredths = static_cast<uint8_t>(FieldNumber(time, 9, 2));
    dt.MinutesAhead = MinutesAhead;
}

bool TCalcTime::IsDate(const std::string& text) const
{
    const std::string date = kp::Trim(text);
    auto digits = [&date](size_t from, size_t to) { return kp::AllDigits(date, from, to); };
    // Years as the writer makes them: two digits, or a longer field such as
    // "100" or "-150"; four digits at most, so that none overflows.
    const size_t year = date.size() > 8 && date[6] == '-' ? 7 : 6;
    if (date.size() < 8 || date.size() > 10 || date[2] != '/' || date[5] != '/' || !digits(0, 2) || !digits(3, 5) ||
        !digits(year, date.size()))
        return false;
    TDateAndTime dt;
    ReadDate(dt, date);
    return IsCalendarDate(dt.Year, dt.Month, dt.Day);
}

bool TCalcTime::IsCalendarDate(long long year, int month, int day)
{
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < std::numeric_limits<int32_t>::min() / 2 ||
        year > std::numeric_limits<int32_t>::max() / 2)
        return false;
    TDateAndTime dt;
    dt.Year = static_cast<int32_t>(year);
    dt.Month = static_cast<uint8_t>(month);
    dt.Day = static_cast<uint8_t>(day);
    // The calendar gives a day past the month's end back as another date.
    const TCalcTime calc;
    TDateAndTime back = dt;
    calc.FromJulianDate(calc.JulianDate(dt), back);
    return back.Day == dt.Day && back.Month == dt.Month && back.Year == dt.Year;
}

namespace {

// Moves the date of dt by whole days along the same calendar as the Julian date.
void ShiftDays(const TCalcTime& calc, TDateAndTime& dt, int64_t days)
{
    if (days == 0)
        return;
    TDateAndTime midnight;
    midnight.Day = dt.Day;
    midnight.Month = dt.Month;
    midnight.Year = dt.Year;
    calc.FromJulianDate(calc.JulianDate(midnight) + static_cast<long double>(days), midnight);
    dt.Day = midnight.Day;
    dt.Month = midnight.Month;
    dt.Year = midnight.Year;
}

// dt with its time fields brought into range; whole days go into the date.
TDateAndTime Carried(const TCalcTime& calc, const TDateAndTime& dt, int64_t hundredths)
{
    TDateAndTime r = dt;
    SetTimeFields(hundredths % kHundredthsPerDay, r);
    ShiftDays(calc, r, hundredths / kHundredthsPerDay);
    return r;
}

int64_t WholeSeconds(const TDateAndTime& dt)
{
    return (int64_t(dt.Hour) * 60 + dt.Minute) * 60 + dt.Second;
}

std::string DateText(const TDateAndTime& dt)
{
    return TwoDigits(dt.Month) + "/" + TwoDigits(dt.Day) + "/" + TwoDigits(YearField(dt.Year));
}

std::string TimeText(const TDateAndTime& dt)
{
    return TwoDigits(dt.Hour) + ":" + TwoDigits(dt.Minute) + ":" + TwoDigits(dt.Second);
}

} // namespace

void TCalcTime::WriteDateTime(const TDateAndTime& dt, std::string& date, std::string& time) const
{
    // Exactly 50 hundredths keeps the second.
    const int64_t seconds = WholeSeconds(dt) + (dt.Hundredths > 50 ? 1 : 0);
    const TDateAndTime r = Carried(*this, dt, seconds * 100);
    date = DateText(r);
    time = TimeText(r);
}

void TCalcTime::WriteDateTimeObs(const TDateAndTime& dt, std::string& date, std::string& timeObs) const
{
    const TDateAndTime r = Carried(*this, dt, WholeSeconds(dt) * 100 + dt.Hundredths);
    date = DateText(r);
    timeObs = TimeText(r) + "." + TwoDigits(r.Hundredths);
}

long double TCalcTime::DayFraction(const TDateAndTime& dt) const
{
    return dt.Hour * kInv24 + dt.Minute * kInv1440 + dt.Second * kInv86400 + dt.Hundredths * kInv8640000;
}

void TCalcTime::SetDayFraction(long double fraction, TDateAndTime& dt) const
{
    // One rounding of the whole fraction: flooring each field in turn lets a
    // value a hair below a whole hundredth lose it.
    SetTimeFields(RoundClamped(fraction * kHundredthsPerDay, 0, kMaxRecordHundredths), dt);
}

long double TCalcTime::SecondsOfDay(const TDateAndTime& dt) const
{
    return dt.Hour * 3600.0L + dt.Minute * 60.0L + dt.Second + dt.Hundredths * 0.01L;
}

void TCalcTime::SetSecondsOfDay(long double seconds, TDateAndTime& dt) const
{
    SetTimeFields(RoundClamped(seconds * 100, 0, kMaxRecordHundredths), dt);
}

long double TCalcTime::JulianDate(const TDateAndTime& dt) const
{
    long double y = dt.Year;
    long double m = dt.Month;
    const long double d = dt.Day + DayFraction(dt) - dt.MinutesAhead / 1440;
    const bool julian = y < 1582 || (y == 1582 && m < 10) || (y == 1582 && m == 10 && d <= 4);
    if (m <= 2) {
        y -= 1;
        m += 12;
    }
    long double b = 0;
    if (!julian) {
        const long double a = std::floor(y * 0.01L);
        b = 2 - a + std::floor(a * 0.25L);
    }
    return std::floor((y + 4716) * 365.25L) + std::floor((m + 1) * kMonthDays) + d + b - 1524.5L;
}

void TCalcTime::FromJulianDate(long double jd, TDateAndTime& dt) const
{
    long double x = jd + dt.MinutesAhead / 1440 + 0.5L;
    if (!std::isfinite(x))
        return;
    if (x > kMaxJulianDate)
        x = kMaxJulianDate;
    if (x < -kMaxJulianDate)
        x = -kMaxJulianDate;
    long double z = std::floor(x);
    // The time is rounded to hundredths before the calendar is worked out, so
    // that 23:59:59.999 becomes midnight of the next day rather than ":60".
    int64_t hundredths = RoundClamped((x - z) * kHundredthsPerDay, 0, kHundredthsPerDay);
    if (hundredths == kHundredthsPerDay) {
        z += 1;
        hundredths = 0;
    }
    long double a = z;
    if (z >= 2299161) {
        const long double alpha = std::floor((z - 1867216.25L) * kInvCenturyDays);
        a = z + 1 + alpha - std::floor(alpha * 0.25L);
    }
    const long double b = a + 1524;
    const long double c = std::floor((b - 122.1L) * kInvYearDays);
    const long double d = std::floor(365.25L * c);
    const long double e = std::floor((b - d) * kInvMonthDays);
    const long double day = b - d - std::floor(kMonthDays * e);
    const long double month = e < 14 ? e - 1 : e - 13;
    const long double year = month > 2 ? c - 4716 : c - 4715;
    dt.Day = ClampTo<uint8_t>(day);
    dt.Month = ClampTo<uint8_t>(month);
    dt.Year = ClampTo<int32_t>(year);
    SetTimeFields(hundredths, dt);
}

namespace {

// Any date of the calendar: the time of a date that is no date moves within it.
const char* const kAnyDay = "01/01/00";

} // namespace

int TCalcTime::AddSecondsJD(std::string& date, std::string& time, long double seconds) const
{
    if (!IsDate(date)) {
        CheckedLength(date);
        std::string anyDay = kAnyDay;
        return AddSecondsJD(anyDay, time, seconds);
    }
    TDateAndTime dt;
    ReadDateTime(dt, date, time);
    FromJulianDate(JulianDate(dt) + seconds / 86400, dt);
    WriteDateTime(dt, date, time);
    return dt.Second;
}

int TCalcTime::AddSecondsObs(std::string& date, std::string& timeObs, long double seconds) const
{
    if (!IsDate(date)) {
        CheckedLength(date);
        std::string anyDay = kAnyDay;
        return AddSecondsObs(anyDay, timeObs, seconds);
    }
    TDateAndTime dt;
    ReadDateTimeObs(dt, date, timeObs);
    FromJulianDate(JulianDate(dt) + seconds / 86400, dt);
    WriteDateTimeObs(dt, date, timeObs);
    return dt.Second;
}

int TCalcTime::AddSeconds2(std::string& date, std::string& time, long double seconds) const
{
    if (!IsDate(date)) {
        CheckedLength(date);
        std::string anyDay = kAnyDay;
        return AddSeconds2(anyDay, time, seconds);
    }
    TDateAndTime dt;
    ReadDateTime(dt, date, time);
    const long double x = (SecondsOfDay(dt) + seconds) * 100;
    // Non-finite seconds leave the time as read, as the Julian-date way does.
    if (std::isfinite(x)) {
        constexpr auto limit = static_cast<int64_t>(kMaxDays) * kHundredthsPerDay;
        int64_t total = RoundClamped(x, -limit, limit);
        int64_t days = total / kHundredthsPerDay;
        total %= kHundredthsPerDay;
        if (total < 0) {
            total += kHundredthsPerDay;
            --days;
        }
        SetTimeFields(total, dt);
        ShiftDays(*this, dt, days);
    }
    WriteDateTime(dt, date, time);
    return dt.Second;
}

void TCalcTime::AddSeconds(std::string& date, std::string& time, long double seconds) const
{
    std::string date1 = date, time1 = time;
    std::string date2 = date, time2 = time;
    const int s1 = AddSecondsJD(date1, time1, seconds);
    const int s2 = AddSeconds2(date2, time2, seconds);
    if (s1 == s2) {
        date = date1;
        time = time1;
        return;
    }
    // Both ways carry into the date, so the seconds-of-day result is whole in
    // itself; mixing one's date with the other's time could split them at midnight.
    date = date2;
    time = time2;
    kp::ShowMessage(" Possible rounding error, uning AddSeconds2, control Date and Time sec1   " + kp::IntToStr(s1) +
                    "  sec2 " + kp::IntToStr(s2));
}
