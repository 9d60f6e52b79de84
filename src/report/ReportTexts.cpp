#include "report/ReportTexts.h"

#include "platform/Dialogs.h"
#include "platform/Paths.h"
#include "report/ReportFiles.h"

namespace {

bool BeginsWith(const std::string& line, const char* prefix)
{
    return line.rfind(prefix, 0) == 0;
}

std::string FromFifth(const std::string& line)
{
    return line.size() > 4 ? line.substr(4) : std::string();
}

} // namespace

kp::TStringList BuildDetaisText(const MPCDetais& d)
{
    struct Entry {
        const char* prefix;
        const std::string* value;
        const char* missing; // message when empty, or none
    };
    const Entry entries[] = {
        {"COD ", &d.COD, "observatory code must be filled in "},
        {"CON ", &d.CON1, nullptr},
        {"CON ", &d.CON2, nullptr},
        {"OBS ", &d.OBS, "Observers must be filled in "},
        {"MEA ", &d.MEA, nullptr},
        {"TEL ", &d.TEL, nullptr},
        {"NET ", &d.NET, nullptr},
        {"ACK ", &d.ACK, "acknowledge must be filled in "},
        {"AC2 ", &d.AC2, nullptr},
    };
    kp::TStringList text;
    for (const Entry& e : entries) {
        if (!e.value->empty())
            text.Add(e.prefix + *e.value);
        else if (e.missing)
            kp::ShowMessage(e.missing);
    }
    text.Add("");
    return text;
}

void GetEditFieldsFromReport(const kp::TStringList& text, MPCDetais& d)
{
    struct Key {
        const char* prefix;
        std::string MPCDetais::*field;
    };
    static const Key keys[] = {{"COD", &MPCDetais::COD}, {"OBS", &MPCDetais::OBS}, {"MEA", &MPCDetais::MEA},
                               {"TEL", &MPCDetais::TEL}, {"NET", &MPCDetais::NET}, {"ACK", &MPCDetais::ACK},
                               {"AC2", &MPCDetais::AC2}};
    for (int i = 0; i < text.Count(); ++i) {
        const std::string& line = text[i];
        if (BeginsWith(line, "CON")) {
            d.CON1 = FromFifth(line);
            if (i + 1 < text.Count() && BeginsWith(text[i + 1], "CON")) {
                d.CON2 = FromFifth(text[i + 1]);
                ++i;
            }
            continue;
        }
        for (const Key& k : keys)
            if (BeginsWith(line, k.prefix)) {
                d.*k.field = FromFifth(line);
                break;
            }
    }
}

bool IsDetaisLine(const std::string& line)
{
    if (line.find_first_not_of(' ') == std::string::npos)
        return true;
    static const char* const keywords[] = {"COD", "CON", "OBS", "MEA", "TEL", "NET", "BND", "COM", "NUM", "ACK", "AC2"};
    for (const char* k : keywords)
        if (BeginsWith(line, k) && (line.size() == 3 || line[3] == ' '))
            return true;
    return false;
}

void SortReportLines(const kp::TStringList& report, kp::TStringList& detais, kp::TStringList& objects)
{
    for (const std::string& line : report.Lines())
        (IsDetaisLine(line) ? detais : objects).Add(line);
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
