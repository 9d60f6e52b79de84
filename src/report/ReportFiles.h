// Files of the observation report: where they live and how a list of lines is
// written so that a failure reaches the caller as an error with the text to show.
#pragma once
#include "platform/StringList.h"

#include <stdexcept>
#include <string>

// Raised when a file cannot be created or written; what() is the text shown,
// "Datei <path> kann nicht erstellt werden". The old file, if any, is left as it was.
class EFCreateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The program folder's "MPC_Defaults/" and "MPC_Reports/", with a trailing '/'.
std::string MPCDefaultsFolder();
std::string MPCReportsFolder();
// MPC_Defaults/MPCDetais.ini and MPC_Defaults/RepObDe.ini in the program folder.
std::string MPCDetaisPath();
std::string ObjectsDefaultsPath();

// The lines, each ended by CR LF, through kp::TAtomicFile; EFCreateError with
// the message of the failure when that fails.
void SaveLinesToFile(const kp::TStringList& lines, const std::string& path);
