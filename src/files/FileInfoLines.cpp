// Drift-scan line geometry: the time of each row, the middle of its exposure,
// the right ascension of a row and the declination of a column, and the
// headers of parts cut out of an image.
//
// Rows count from 0 at the first row of the file, columns from 0 at the first
// pixel of a row. The centre right ascension belongs to row Height / 2, the
// centre declination to column Width / 2 (neither rounded).
#include "files/FileInfo.h"

#include "files/FitsWcs.h"
#include "files/RightAscension.h"
#include "platform/Dialogs.h"

#include <cmath>

namespace {

// Sidereal drift in arc seconds per second of time, as the program has
// always used it (stored headers depend on it).
constexpr long double DriftRate = 15.04108444L;
constexpr long double MmPerInch = 25.4L;
constexpr long double NoDrift = 1e-8L;

} // namespace

namespace {

// A part of w x h pixels from column left, line top, of an image with another
// program's world coordinates: they move with it, and its centre is theirs.
void ForeignPart(const TFileInfo& image, int left, int top, int w, int h, TFileInfo& part)
{
    long double ra = 0, dec = 0;
    const bool known = image.ForeignSkyAt(left + w * 0.5L, top + h * 0.5L, ra, dec);
    ShiftForeignWcs(part.FitsHeader->KeyValues, left, top);
    if (known) {
        part.SetRightAscension(static_cast<double>(ra));
        part.SetDeclination(static_cast<double>(dec));
    }
}

// Exposure E in seconds: the value derived when the header was read, else the
// item; an unset (negative) exposure counts as none.
long double ExposureOf(const TFileInfo& fi)
{
    const long double e = fi.ExposureSeconds > 0 ? fi.ExposureSeconds : fi.GetExposure() * 0.01L;
    return e > 0 ? e : 0;
}

// Seconds from the start time to the middle of the exposure of row line.
long double MidExposureOffset(const TFileInfo& fi, long double line)
{
    const long double spl = fi.GetSecondsPerLine();
    if (!(spl > NoDrift))
        return 0; // no drift scan: every row has the start time
    // The rows that the exposure spans, rounded: a fractional part of exactly
    // one half rounds down.
    const long double x = ExposureOf(fi) / spl;
    long double n = std::floor(x);
    if (x - n > 0.5L)
        n += 1;
    return n * 0.5L * spl + (line - n) * spl;
}

long double ReadoutOffset(const TFileInfo& fi, int line)
{
    const long double spl = fi.GetSecondsPerLine();
    return spl > 0 ? line * spl : 0;
}

// Date with the fraction of the day of the moment t seconds after the start.
void DateAfter(const TFileInfo& fi, long double t, int& year, int& month, long double& day)
{
    TDateAndTime rec;
    fi.CalcTime.ReadDateTimeObs(rec, fi.GetDate(), fi.GetTimeObs());
    const long double f = fi.CalcTime.DayFraction(rec) + t / 86400.0L;
    // A date that is no date stays as read, as the texts of a row's time do:
    // the calendar would make another, plausible date of it.
    if (!fi.CalcTime.IsDate(fi.GetDate())) {
        year = rec.Year;
        month = rec.Month;
        day = rec.Day + (std::isfinite(f) ? f - std::floor(f) : 0);
        return;
    }
    const long double jd = fi.CalcTime.JulianDate(rec) + t / 86400.0L;
    fi.CalcTime.FromJulianDate(jd, rec);
    // On the start day the fraction is taken directly: no rounding through the
    // Julian date.
    const long double fraction = (f > 0 && f < 1) ? f : fi.CalcTime.DayFraction(rec);
    year = rec.Year;
    month = rec.Month;
    day = rec.Day + fraction;
}

int RampWithin(int ramp)
{
    return ramp < 0 ? 0 : ramp;
}

} // namespace

void TFileInfo::GetDateTimeAtLine(std::string& date, std::string& time, int line) const
{
    date = GetDate();
    time = GetTime();
    CalcTime.AddSeconds(date, time, ReadoutOffset(*this, line));
}

void TFileInfo::GetDateTimeObsAtLine(std::string& date, std::string& timeObs, int line) const
{
    date = GetDate();
    timeObs = GetTimeObs();
    CalcTime.AddSecondsObs(date, timeObs, ReadoutOffset(*this, line));
}

void TFileInfo::GetMidExposureDateTimeAtLine(std::string& date, std::string& time, int line) const
{
    date = GetDate();
    time = GetTime();
    CalcTime.AddSeconds(date, time, MidExposureOffset(*this, line));
}

void TFileInfo::GetMidExposureDateTimeObsAtLine(std::string& date, std::string& timeObs, int line) const
{
    date = GetDate();
    timeObs = GetTimeObs();
    CalcTime.AddSecondsObs(date, timeObs, MidExposureOffset(*this, line));
}

void TFileInfo::GetMidExposureDateOfLine(int& year, int& month, long double& day, long double line) const
{
    DateAfter(*this, MidExposureOffset(*this, line), year, month, day);
}

void TFileInfo::GetDateAtSeconds(int& year, int& month, long double& day, long double seconds) const
{
    DateAfter(*this, seconds - ExposureOf(*this) * 0.5L, year, month, day);
}

long double TFileInfo::GetRaAtLine(double row) const
{
    const long double ra = GetRightAscension();
    if (ra >= 740)
        return ra; // not set: stays not set
    const long double spl = GetSecondsPerLine();
    // A negative line rate is no line rate.
    const long double c = spl > 0 ? spl * (1.0L / 3600.0L) * DriftRate : 0;
    return FoldRa(ra + c * (row - GetHeight() * 0.5L));
}

long double TFileInfo::GetDecAtColumn(double column) const
{
    const long double dec = GetDeclination();
    const long double focal = GetFocalLength();
    const long double pixel = GetXPixelSize();
    // Without the optics (unset, 0) a column has the centre's declination.
    if (dec >= 600 || !(focal > 0) || !(pixel > 0))
        return dec;
    const long double k = pixel / (focal * MmPerInch);
    return dec - std::atan(k * (column - GetWidth() * 0.5L)) * 180.0L / static_cast<long double>(M_PI);
}

void TFileInfo::CopyPartFileInfo(int begin, int ende, TFileInfo* dest) const
{
    if (!IsValid()) {
        kp::ShowMessage(" Not valid int Copy Part (begin/ende)");
        return;
    }
    if (!dest || !dest->IsValid()) {
        kp::ShowMessage(" Not (FileInfoCopyed) valid int Copy Part (begin/ende)");
        return;
    }
    if (begin > ende)
        kp::ShowMessage(" begin>ende in CopyPartFileInfo");
    const int height = GetHeight();
    const int rampStart = GetRampStart();
    const int rampEnd = GetRampEnd();
    std::string date, timeObs;
    GetDateTimeObsAtLine(date, timeObs, begin);

    dest->Items = Items;
    dest->SetDate(date);
    dest->SetTimeObs(timeObs);
    dest->SetHeight(ende - begin);
    dest->SetRampStart(RampWithin(rampStart - begin));
    dest->SetRampEnd(RampWithin(rampEnd - (height - ende)));
    dest->SetRightAscension(static_cast<double>(GetRaAtLine(begin + (ende - begin) / 2)));
    ForeignPart(*this, 0, begin, GetWidth(), ende - begin, *dest);
}

void TFileInfo::CopyRectFileInfo(int left, int top, int right, int bottom, TFileInfo* dest) const
{
    if (!IsValid()) {
        kp::ShowMessage(" Not valid int Copy Part (begin/ende)");
        return;
    }
    if (!dest || !dest->IsValid()) {
        kp::ShowMessage(" Not (FileInfoCopyed) valid int Copy Part (begin/ende)");
        return;
    }
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    const int h = bottom - top;
    const int w = right - left;
    const int height = GetHeight();
    const int rampStart = GetRampStart();
    const int rampEnd = GetRampEnd();
    std::string date, timeObs;
    GetDateTimeObsAtLine(date, timeObs, top);

    dest->Items = Items;
    dest->SetDate(date);
    dest->SetTimeObs(timeObs);
    dest->SetHeight(h);
    dest->SetWidth(w);
    dest->SetRightAscension(static_cast<double>(GetRaAtLine(top + h / 2)));
    dest->SetDeclination(static_cast<double>(GetDecAtColumn(left + w / 2)));
    ForeignPart(*this, left, top, w, h, *dest);
    dest->SetRampStart(RampWithin(rampStart - top));
    dest->SetRampEnd(RampWithin(rampEnd - (height - bottom)));
}
