// Number, date and angle texts of the FITS keyword mappings
// (TFileInfo::SbigToFitsInfo and TFileInfo::FitsToSbigInfo, FileInfoFits.cpp).
#pragma once
#include <string>

// The most precise fixed-point text of at most 18 characters ("2000.0000",
// "0.500", "-0.000203016541582"); magnitudes below 1E-5 in exponent form
// ("1.5E-6"); 0 and -0 as "0.00"; "" for a value that is not finite.
std::string FloatToFitsString(long double value);

// A real of a FITS card, blanks around it ignored and a Fortran exponent
// ("1.5D-3") taken; false for text that is no number.
bool TryFitsReal(const std::string& text, long double& value);

// "MM/DD/YY" to "YYYY-MM-DD": a year below 50 counts from 2000, from 50 on
// from 1900 (so "100" is 2000 and "101" 2001), four digits as they stand. Raises kp::EConvertError
// when a field is not a number or the day is none of the calendar.
std::string DateSbigToFits(const std::string& sbigDate);

// "YYYY-MM-DD" (or "YYYY-MM-DDThh:mm:ss") to "MM/DD/YY", the year 2000 as
// "100". A date with '/' is taken as an SBIG date and returned as it is,
// unless its first field cannot be a month (the old FITS form DD/MM/YY): its
// day and month are then swapped. A field that is not a number shows
// " Can not find DATE-OBS, set it to 2000-01-01 " and gives "01/01/00".
std::string DateFitsToSbig(const std::string& fitsDate);

// Degrees (or hours) as "d m s.sss ": each field followed by a blank and led
// by one when below 10, a '-' in front of negative values; the seconds are
// rounded before the fields are split, so they never show 60.000.
std::string FormatDMS(long double value);
