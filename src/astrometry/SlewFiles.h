// The two small files through which Guide and this program exchange one sky
// position, in Guide's folder. Angles in degrees, '.' as decimal separator.
//
// slew.dat (Guide writes it): byte 0 ignored, bytes 1-10 right ascension,
// bytes 11-18 ignored, bytes 19-28 declination; each text ends early at a NUL
// and is trimmed of blanks; nothing after byte 28 is read.
// Behaviour on bad input:
//   1) fewer than 29 bytes: TooShort, nothing is set;
//   2) a field that is no decimal number: NoNumber, nothing is set;
//   3) a right ascension outside 0..360 or a declination outside -90..90:
//      OutOfRange, nothing is set.
//
// slew_out.dat (Guide reads it): exactly 18 bytes, a 9-byte right-ascension
// field and a 9-byte declination field, NUL-padded, no line end. Written in
// place: an existing longer file keeps its bytes after the 18th.
#pragma once
#include <string>

enum class TSlewRead { Ok, TooShort, NoNumber, OutOfRange };

constexpr int SlewDatSize = 29;
constexpr int SlewOutSize = 18;

TSlewRead ParseSlewDat(const std::string& bytes, long double& ra, long double& dec);

// The right-ascension field before its NUL padding (at most 9 characters).
std::string SlewRaText(long double ra);
// The declination text before it is cut to 9 characters.
std::string SlewDecText(long double ra, long double dec);
// The 18 bytes of slew_out.dat.
std::string SlewOutBytes(long double ra, long double dec);

// Reads up to the first 29 bytes of path into bytes; false when it cannot be opened.
bool ReadSlewDatFile(const std::string& path, std::string& bytes);
// Writes bytes at the start of path, creating it when missing and never
// shortening it; false when it cannot be opened, created or written.
bool WriteSlewOutFile(const std::string& path, const std::string& bytes);
// name in folder as it exists there whatever its case, else folder + name.
std::string FileInFolder(const std::string& folder, const std::string& name);
