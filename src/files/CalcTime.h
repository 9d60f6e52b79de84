// Dates and times of the image header: the texts Date ("MM/DD/YY"), Time
// ("hh:mm:ss") and TIME_OBS ("hh:mm:ss.hh"), the date-and-time record they
// stand for, Julian dates, and adding seconds with the carry into the date.
//
// Two-digit years: 60..99 are 1960..1999, 00..59 are 2000..2059. A longer
// year field ("12/31/100") is read from its seventh character on; 100 counts
// as 0, any other value goes through the same rule (101 is 2001).
//
// Behaviour on bad input:
//  1) a date shorter than 8 or a time shorter than 7 characters shows
//     " Error reading Date " and is parsed as far as it goes;
//  2) a field that is no number reads as 0;
//  3) no operation throws; non-finite or absurd numbers never reach an
//     integer conversion: times saturate at 0 and 255:59:59.99, Julian dates
//     are clamped to +-1e10 days, and a non-finite Julian date leaves the
//     record as it was.
//
// Times are universal time plus MinutesAhead minutes (always 0 here).
#pragma once
#include <cstdint>
#include <string>

struct TDateAndTime {
    uint8_t Day = 0;   // 1..31
    uint8_t Month = 0; // 1..12
    int32_t Year = 0;  // full year
    uint8_t Hour = 0;
    uint8_t Minute = 0;
    uint8_t Second = 0;
    uint8_t Hundredths = 0;
    long double MinutesAhead = 0; // copy of the TCalcTime's
};

class TCalcTime {
public:
    // Minutes by which the header's clock is ahead of universal time.
    long double MinutesAhead = 0;

    TCalcTime() = default;

    // Hundredths are 0.
    void ReadDateTime(TDateAndTime& dt, const std::string& date, const std::string& time) const;
    // Hundredths from characters 10 and 11 of the time when it is longer than 10.
    void ReadDateTimeObs(TDateAndTime& dt, const std::string& date, const std::string& timeObs) const;

    // True when text is a date of the calendar in the form the reader takes
    // (MM/DD/YY, or a longer year field): "07/3O/02" and "06/31/02" are not.
    // Every date read or written is held to it.
    bool IsDate(const std::string& text) const;
    // True when the day exists in the calendar of JulianDate: 29 February
    // in leap years only, no 31 June, none of 5 to 14 October 1582.
    static bool IsCalendarDate(long long year, int month, int day);

    // The second is rounded up when the hundredths exceed 50. Any second,
    // minute or hour past its range carries on into the date, so no text
    // ever reads "hh:mm:60" or "24:00:00".
    void WriteDateTime(const TDateAndTime& dt, std::string& date, std::string& time) const;
    // Hundredths written as they are (no rounding), with the same carry.
    void WriteDateTimeObs(const TDateAndTime& dt, std::string& date, std::string& timeObs) const;

    long double DayFraction(const TDateAndTime& dt) const;
    // The time fields of the fraction, rounded once to the nearest hundredth;
    // 1.0 and more give hours from 24 on (the date is not touched).
    void SetDayFraction(long double fraction, TDateAndTime& dt) const;
    long double SecondsOfDay(const TDateAndTime& dt) const;
    // As SetDayFraction, from seconds since midnight; hours are not wrapped.
    void SetSecondsOfDay(long double seconds, TDateAndTime& dt) const;

    // Meeus' algorithm; dates up to 4 October 1582 0h are Julian, later ones Gregorian.
    long double JulianDate(const TDateAndTime& dt) const;
    // Day, month, year and time of jd; the record's MinutesAhead is kept and
    // applied. The time is rounded to the nearest hundredth, carrying into the date.
    void FromJulianDate(long double jd, TDateAndTime& dt) const;

    // Both texts advanced by seconds (negative allowed), through the Julian date;
    // returns the new Second before the writer's rounding. A date that is no
    // date (IsDate) stays as it is in all the adding operations: through the
    // calendar it would come out as another, plausible date. Its time still
    // moves, within its day.
    int AddSecondsJD(std::string& date, std::string& time, long double seconds) const;
    // The same on the observation time with hundredths.
    int AddSecondsObs(std::string& date, std::string& timeObs, long double seconds) const;
    // The same, counted in seconds of the day, carried into the date by whole days.
    int AddSeconds2(std::string& date, std::string& time, long double seconds) const;
    // Runs AddSecondsJD and AddSeconds2 and compares their seconds; on a
    // difference it reports it and keeps the seconds-of-day result.
    void AddSeconds(std::string& date, std::string& time, long double seconds) const;
};
