// The texts of an observation report: the header lines built from the
// details, the observation lines, and the report as the two joined; how a
// loaded report is sorted back into the two; saving with the overwrite question.
#pragma once
#include "platform/StringList.h"
#include "report/MPCDetais.h"

#include <string>

// The header lines of the nine fields: "COD ", "CON " (twice), "OBS ",
// "MEA ", "TEL ", "NET ", "ACK ", "AC2 " and the field, for every field that
// is not empty. An empty COD, OBS or ACK shows its message, in that order.
// Built on the current details text: a line a field was read from (as
// GetEditFieldsFromReport finds it) stays as it is while the field holds its
// text, takes the field's new text, or goes when the field was emptied; a
// field without a line gets one after the line of the field before it; every
// other line (BND, COM, NUM, a line typed by hand, an empty one) stays as it is
// and in its place. No empty line is added: the Minor Planet Center reads the
// header lines up to the first observation and the first line as the code.
kp::TStringList BuildDetaisText(const MPCDetais& details, const kp::TStringList& current = {});

// The nine fields back from header lines, from the first line on: a line that
// begins with COD, OBS, MEA, TEL, NET, ACK or AC2 (with case) sets its field to
// the line from the fifth character on; a CON line sets CON1, and CON2 too when
// the next line is also a CON line. Fields without a line keep their text.
void GetEditFieldsFromReport(const kp::TStringList& detaisText, MPCDetais& details);

// A header line of the format (a keyword of two capitals and a capital or a
// digit, then a blank or the end of the line), an empty line or one of
// blanks only. No observation line begins so, whatever its object.
bool IsDetaisLine(const std::string& line);
// Every line of the report, in order: the header lines up to the first line
// that is none go to detais, that line and every line after it to objects, so
// that the two joined give back the report line for line.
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
