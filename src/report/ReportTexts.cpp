/*
 * Turns the nine detail fields into header lines and back, and splits or joins a report's header
 * and observation lines. FieldLines decides which line belongs to which field; building and
 * reading both go through it, so a line is updated by the same rule that reads it. The table
 * kDetaisFields gives the order of the header, and a field's index in it serves as its identity
 * throughout.
 */
#include "report/ReportTexts.h"

#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "report/ReportFiles.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

bool BeginsWith(const std::string& line, const char* prefix)
{
    // With the start position 0, rfind can match only at the very beginning and does not search
    // the rest of the line.
    return line.rfind(prefix, 0) == 0;
}

std::string FromFifth(const std::string& line)
{
    return line.size() > 4 ? line.substr(4) : std::string();
}

} // namespace

namespace {

struct DetaisField {
    const char* prefix;  // of the header line written
    // Has no blank after it, unlike the prefix, so a line that is just "COD" is still found and
    // reads back as an empty text.
    const char* keyword; // the line's beginning that reads it back
    std::string MPCDetais::*member;
    const char* missing; // message when empty, or none
};

// In the order of the header.
const DetaisField kDetaisFields[] = {
    {"COD ", "COD", &MPCDetais::COD, "observatory code must be filled in "},
    {"CON ", "CON", &MPCDetais::CON1, nullptr},
    {"CON ", "CON", &MPCDetais::CON2, nullptr},
    {"OBS ", "OBS", &MPCDetais::OBS, "Observers must be filled in "},
    {"MEA ", "MEA", &MPCDetais::MEA, nullptr},
    {"TEL ", "TEL", &MPCDetais::TEL, nullptr},
    {"NET ", "NET", &MPCDetais::NET, nullptr},
    {"ACK ", "ACK", &MPCDetais::ACK, "acknowledge must be filled in "},
    {"AC2 ", "AC2", &MPCDetais::AC2, nullptr},
};
// Positions of the two CON rows in kDetaisFields, and below them its number of rows; all three
// must follow any change to the table.
constexpr int kCON1 = 1, kCON2 = 2;
constexpr int kFieldCount = 9;

// The line each field is read from, or -1: the last line of its keyword, a CON
// line for CON1 and the CON line right after it for CON2.
std::array<int, kFieldCount> FieldLines(const kp::TStringList& text)
{
    std::array<int, kFieldCount> at;
    at.fill(-1);
    for (int i = 0; i < text.Count(); ++i) {
        if (BeginsWith(text[i], "CON")) {
            at[kCON1] = i;
            // The ++i uses up the second CON line, so that the next pass does not take it for a
            // new CON1.
            if (i + 1 < text.Count() && BeginsWith(text[i + 1], "CON"))
                at[kCON2] = ++i;
            continue;
        }
        for (int f = 0; f < kFieldCount; ++f)
            if (f != kCON1 && f != kCON2 && BeginsWith(text[i], kDetaisFields[f].keyword)) {
                at[f] = i;
                break;
            }
    }
    return at;
}

} // namespace

kp::TStringList BuildDetaisText(const MPCDetais& d, const kp::TStringList& current)
{
    // Each line with the field it holds, or -1.
    struct Line {
        int field;
        std::string text;
    };
    std::vector<Line> lines;
    for (const std::string& l : current.Lines())
        lines.push_back({-1, l});
    // The indices refer to the current text, so the lines are tagged now, before the loop below
    // erases or inserts any and shifts the rest.
    const std::array<int, kFieldCount> at = FieldLines(current);
    for (int f = 0; f < kFieldCount; ++f)
        if (at[f] >= 0)
            lines[static_cast<size_t>(at[f])].field = f;

    for (int f = 0; f < kFieldCount; ++f) {
        const DetaisField& field = kDetaisFields[f];
        const std::string& value = d.*field.member;
        if (value.empty() && field.missing)
            kp::ShowMessage(field.missing);
        auto own = std::find_if(lines.begin(), lines.end(), [f](const Line& l) { return l.field == f; });
        if (own != lines.end()) {
            if (FromFifth(own->text) == value)
                continue; // as read: kept byte for byte
            if (value.empty())
                lines.erase(own);
            else
                own->text = field.prefix + value;
            continue;
        }
        if (value.empty())
            continue;
        // After the line of the nearest field before it; else before the
        // first field line after it; else first.
        auto pos = lines.begin();
        bool placed = false;
        // The last line with a lower field index wins. With lines for COD (0), OBS (3) and ACK
        // (7), a new MEA (4) goes right after OBS, even if a COM line stands between COD and OBS.
        for (auto it = lines.begin(); it != lines.end(); ++it)
            if (it->field >= 0 && it->field < f) {
                pos = it + 1;
                placed = true;
            }
        if (!placed)
            pos = std::find_if(lines.begin(), lines.end(), [f](const Line& l) { return l.field > f; });
        // No line holds a field at all: the new one goes to the very top, ahead of lines typed by
        // hand.
        if (!placed && pos == lines.end())
            pos = lines.begin();
        lines.insert(pos, {f, field.prefix + value});
    }
    kp::TStringList text;
    for (Line& l : lines)
        text.Add(std::move(l.text));
    return text;
}

void GetEditFieldsFromReport(const kp::TStringList& text, MPCDetais& d)
{
    const std::array<int, kFieldCount> at = FieldLines(text);
    for (int f = 0; f < kFieldCount; ++f)
        if (at[f] >= 0)
            d.*kDetaisFields[f].member = FromFifth(text[at[f]]);
}

bool IsDetaisLine(const std::string& line)
{
    // An empty line gives npos as well, so this one test covers both empty and blank lines.
    if (line.find_first_not_of(' ') == std::string::npos)
        return true;
    auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
    return line.size() >= 3 && capital(line[0]) && capital(line[1]) &&
           (capital(line[2]) || (line[2] >= '0' && line[2] <= '9')) && (line.size() == 3 || line[3] == ' ');
}

void SortReportLines(const kp::TStringList& report, kp::TStringList& detais, kp::TStringList& objects)
{
    bool header = true;
    for (const std::string& line : report.Lines()) {
        // Once false it stays false, so a line such as "COM ..." between observations goes to the
        // objects and keeps its place.
        header = header && IsDetaisLine(line);
        (header ? detais : objects).Add(line);
    }
}

kp::TStringList JoinReport(const kp::TStringList& detais, const kp::TStringList& objects)
{
    kp::TStringList report = detais;
    for (const std::string& line : objects.Lines())
        report.Add(line);
    return report;
}

bool AppendObservationLine(kp::TStringList& objects, const std::string& line)
{
    for (const std::string& l : objects.Lines())
        if (l == line)
            return false;
    objects.Add(line);
    return true;
}

bool ConfirmOverwriteReport(const std::string& path)
{
    if (!kp::FileExists(path))
        return true;
    if (kp::dialogs().MessageBox(" File exists, overwrite ? ", "Confirm", kp::TButtons::YesNoCancel,
                                 kp::TIcon::Question) == kp::mrYes)
        return true;
    kp::ShowMessage(" Stoped ");
    return false;
}

void SaveReportFile(const kp::TStringList& report, const std::string& path)
{
    SaveLinesToFile(report, path);
}
