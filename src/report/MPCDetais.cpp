/*
 * Moves the report details between string members and key=value lines through one table of keys
 * and member pointers; building, reading and clearing all walk that table, so a row added there
 * reaches all three.
 */
#include "report/MPCDetais.h"

#include "report/ReportFiles.h"

#include <utility>

namespace {

struct Field {
    const char* key;
    std::string MPCDetais::*member;
};

// The order of the file.
const Field kFields[] = {
    {"COD", &MPCDetais::COD},   {"CON1", &MPCDetais::CON1},
    {"CON2", &MPCDetais::CON2}, {"OBS", &MPCDetais::OBS},
    {"MEA", &MPCDetais::MEA},   {"TEL", &MPCDetais::TEL},
    {"NET", &MPCDetais::NET},   {"ACK", &MPCDetais::ACK},
    {"AC2", &MPCDetais::AC2},   {"SaveAtEnd", &MPCDetais::SaveAtEnd},
};

} // namespace

void MPCDetais::BuildLines()
{
    Lines.Clear();
    for (const Field& f : kFields)
        Lines.Add(std::string(f.key) + "=" + this->*f.member);
}

void MPCDetais::TakeValues()
{
    for (const Field& f : kFields)
        this->*f.member = Lines.Values(f.key);
}

void MPCDetais::SaveToFile(const std::string& path)
{
    BuildLines();
    SaveLinesToFile(Lines, path);
}

void MPCDetais::LoadFromFile(const std::string& path)
{
    // Read into a local list first: if the load throws, Lines and the fields still hold their
    // former content.
    kp::TStringList read;
    read.LoadFromFile(path);
    Lines = std::move(read);
    TakeValues();
}

void MPCDetais::Clear()
{
    for (const Field& f : kFields)
        (this->*f.member).clear();
}
