// The texts of an observation report: the header lines built from the
// details, the observation lines, and the report as the two joined; how a
// loaded report is sorted back into the two; saving with the overwrite question.
#pragma once
#include "platform/StringList.h"
#include "report/MPCDetais.h"

#include <string>

// "COD ", "CON " (twice), "OBS ", "MEA ", "TEL ", "NET ", "ACK ", "AC2 " and
// the field, for every field that is not empty, then an empty line. An empty
// COD, OBS or ACK shows its message, in that order, and its line is left out.
// The report begins with the COD line: the Minor Planet Center reads the
// first line as the observatory code.
kp::TStringList BuildDetaisText(const MPCDetais& details);

// The nine fields back from header lines, from the first line on: a line that
// begins with COD, OBS, MEA, TEL, NET, ACK or AC2 (with case) sets its field to
// the line from the fifth character on; a CON line sets CON1, and CON2 too when
// the next line is also a CON line. Fields without a line keep their text.
void GetEditFieldsFromReport(const kp::TStringList& detaisText, MPCDetais& details);

// A header line of the format (its keyword, then a blank or the end of the
// line), an empty line or one of blanks only. Every other line is kept as an
// observation, so that comet, satellite and packed-number lines survive a load.
bool IsDetaisLine(const std::string& line);
// Every line of the report, in order, appended to detais or objects.
void SortReportLines(const kp::TStringList& report, kp::TStringList& detais, kp::TStringList& objects);

// The details text followed by the objects text.
kp::TStringList JoinReport(const kp::TStringList& detais, const kp::TStringList& objects);

// Appends the line unless the objects text has an equal line (exactly, with
// case); true when it was appended.
bool AppendObservationLine(kp::TStringList& objects, const std::string& line);

// For a file that exists: the question " File exists, overwrite ? " (Yes, No,
// Cancel); any answer but Yes shows " Stoped " and gives false.
bool ConfirmOverwriteReport(const std::string& path);
// The report's lines with CR LF to path; EFCreateError when that fails, with
// any old file unchanged.
void SaveReportFile(const kp::TStringList& report, const std::string& path);
