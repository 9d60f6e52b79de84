// The settings form's side that is not per image: the method tables of its
// combo box, the drive and folder lists and their files in set/, and the
// entries a search adds to a list.
#pragma once
#include <string>
#include <vector>

// The combo item of a measuring method, or -1 when no item shows it.
int AlgorithmToItem(int algorithm, int items = 2);
// The method of a combo item; -1 for an index outside the table.
int ItemToAlgorithm(int item);

// A list file: one entry a line, CR LF; a missing file gives no entries.
std::vector<std::string> ReadListFile(const std::string& path);
// false when the file cannot be written.
bool WriteListFile(const std::string& path, const std::vector<std::string>& entries);

// A folder file: the text up to the first zero byte (all of it without one);
// "" when the file is missing or unreadable.
std::string ReadFolderFile(const std::string& path);
// The text and one zero byte from the file's start, the rest of an existing
// longer file left behind it; false when it can be neither opened nor made.
bool WriteFolderFile(const std::string& path, const std::string& text);

// The folder of a chosen file, with its trailing separator.
std::string FolderOf(const std::string& file);
// What a GSC file search adds: the folder, then the root of a GSC disc when
// the folder lies in one: for "K:\Gsc\N0000\" also "K:\Gsc\" (lower case
// unless the letters read "Gsc"), for "/media/cd/GSC/N0000/" also
// "/media/cd/GSC/".
std::vector<std::string> GscSearchEntries(const std::string& folder);
// What a USNO file search adds: the drive letter alone for a drive path,
// the folder (the disc's mount point) otherwise.
std::string UsnoSearchEntry(const std::string& folder);
