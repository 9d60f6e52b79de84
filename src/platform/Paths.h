// Paths of the program's own files, and helpers that take file names apart.
// Names may use '/' or '\\' as separators; results use '/'.
#pragma once
#include <cstdint>
#include <string>

namespace kp {

// The program folder, with a trailing '/': $KESTRAVA_HOME when set, else the
// executable's folder when writable, else ~/.local/share/kestrava (filled from
// the installed data on first use).
std::string ProgramFolder();
// ProgramFolder() + relative, with '\\' turned into '/' ("set\\history.ini").
std::string ProgramFile(const std::string& relative);
// Forget the cached folder (tests change KESTRAVA_HOME).
void ResetProgramFolder();

std::string ExtractFilePath(const std::string& path); // up to and with the last separator
std::string ExtractFileName(const std::string& path); // after the last separator
std::string ExtractFileExt(const std::string& path);  // from the last '.' of the name, with it
std::string ChangeFileExt(const std::string& path, const std::string& ext);
std::string ExtractFileDir(const std::string& path); // without the trailing separator
std::string IncludeTrailingPathDelimiter(const std::string& dir);
std::string NormalizeSeparators(const std::string& path); // '\\' to '/'

bool FileExists(const std::string& path);      // a regular file
// Something is there but no regular file: a folder, pipe, socket or device.
// Looks at the name only and never opens it, so it cannot wait on a pipe.
bool IsNotRegularFile(const std::string& path);
// " Can not open <path> , it is not a regular file "
std::string NotRegularFileMessage(const std::string& path);
// A reader's text for a name it could not open: the message above for such a
// name, else otherwise.
std::string OpenFailureText(const std::string& path, const std::string& otherwise);
bool DirectoryExists(const std::string& path);
bool ForceDirectories(const std::string& dir);
bool DeleteFile(const std::string& path);
bool CopyFile(const std::string& from, const std::string& to); // through a temporary file
bool SameFile(const std::string& a, const std::string& b);      // the same file on disk
int64_t FileSize(const std::string& path);                     // -1 when missing

// For files that come from outside (catalogue discs, images named in lists):
// each component of path is matched without regard to case when the exact
// name does not exist. Returns the existing path, or "" when none matches.
std::string FindFileCaseInsensitive(const std::string& path);

} // namespace kp
