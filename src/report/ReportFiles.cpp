/*
 * Builds the report's paths below the program folder and writes a list of lines to disk, turning a
 * failed write into an EFCreateError that carries the text to show.
 */
#include "report/ReportFiles.h"

#include "platform/Paths.h"

std::string MPCDefaultsFolder()
{
    return kp::ProgramFile("MPC_Defaults/");
}

std::string MPCReportsFolder()
{
    return kp::ProgramFile("MPC_Reports/");
}

std::string MPCDetaisPath()
{
    return kp::ProgramFile("MPC_Defaults/MPCDetais.ini");
}

std::string ObjectsDefaultsPath()
{
    return kp::ProgramFile("MPC_Defaults/RepObDe.ini");
}

void SaveLinesToFile(const kp::TStringList& lines, const std::string& path)
{
    // The defaults folder may not exist yet on a first run.
    const std::string dir = kp::ExtractFileDir(path);
    // A bare file name has no folder part, so no folder is made for it.
    if (!dir.empty() && !kp::DirectoryExists(dir))
        kp::ForceDirectories(dir);
    const kp::TWriteResult written = lines.SaveToFile(path, "\r\n");
    if (!written)
        throw EFCreateError(written.Message("Datei " + path + " kann nicht erstellt werden"));
}
