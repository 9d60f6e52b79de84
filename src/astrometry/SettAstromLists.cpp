/*
 * Converts between combo items and method numbers, reads and writes the list and folder files, and
 * derives the entries a search adds. A colon in second place marks a drive path, which the folder
 * functions treat differently from a slash path. No state is kept between calls.
 */
#include "astrometry/SettAstromLists.h"

#include "platform/File.h"
#include "platform/NumText.h"
#include "platform/StringList.h"

namespace {

// The tables are inverses of each other and must change together: item 1 is method 11, and method
// 11 is item 1.
const int ItemToAlgorithmTable[12] = {1, 11, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10};
const int AlgorithmToItemTable[12] = {2, 0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1};

bool IsDrivePath(const std::string& s)
{
    return s.size() >= 2 && s[1] == ':';
}

} // namespace

int AlgorithmToItem(int algorithm, int items)
{
    if (algorithm < 0 || algorithm > 11)
        return -1;
    // With the default of 2 items only methods 1 and 11 are shown; method 0 maps to item 2 and
    // gives -1.
    const int item = AlgorithmToItemTable[algorithm];
    return item < items ? item : -1;
}

int ItemToAlgorithm(int item)
{
    return item < 0 || item > 11 ? -1 : ItemToAlgorithmTable[item];
}

std::vector<std::string> ReadListFile(const std::string& path)
{
    kp::TStringList list;
    try {
        list.LoadFromFile(path);
    } catch (const kp::EFOpenError&) {
        return {};
    }
    return list.Lines();
}

bool WriteListFile(const std::string& path, const std::vector<std::string>& entries)
{
    kp::TStringList list;
    for (const std::string& e : entries)
        list.Add(e);
    return list.SaveToFile(path, "\r\n").ok;
}

std::string ReadFolderFile(const std::string& path)
{
    std::string bytes;
    if (!kp::ReadWholeFile(path, bytes))
        return "";
    const size_t zero = bytes.find('\0');
    return zero == std::string::npos ? bytes : bytes.substr(0, zero);
}

bool WriteFolderFile(const std::string& path, const std::string& text)
{
    kp::TFile f;
    // Trying the existing file first keeps its bytes; Create serves only when that fails. Writing
    // "K:\" over "D:\data\" leaves "ata\" behind the zero byte, where ReadFolderFile cuts it off.
    if (!f.Open(path, kp::TFile::Mode::ReadWrite) && !f.Open(path, kp::TFile::Mode::Create))
        return false;
    const std::string bytes = text + '\0';
    return f.WriteAt(0, bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size());
}

std::string FolderOf(const std::string& file)
{
    // In a slash path a backslash can be part of a name, so it separates only in drive paths,
    // where "K:a.txt" gives "K:".
    const size_t p = file.find_last_of(IsDrivePath(file) ? "\\/:" : "/");
    return p == std::string::npos ? std::string() : file.substr(0, p + 1);
}

std::vector<std::string> GscSearchEntries(const std::string& folder)
{
    std::vector<std::string> out{folder};
    if (IsDrivePath(folder)) {
        // Characters 4 to 6 (from 1) name the disc's GSC folder.
        if (folder.size() >= 7) {
            // Lower case covers the drive letter too: "K:\GSC\N0000\" adds "k:\gsc\".
            if (folder.substr(3, 3) == "Gsc")
                out.push_back(folder.substr(0, 7));
            else if (kp::LowerCase(folder).substr(3, 3) == "gsc")
                out.push_back(kp::LowerCase(folder).substr(0, 7));
        }
        return out;
    }
    // A mounted disc: the parent of the region folder, when it is the GSC
    // folder, keeps its own spelling (the file system tells letter cases apart).
    std::string dir = folder;
    // Without this the last slash found would be the trailing one, and the region folder itself
    // would be taken for the parent.
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    const size_t cut = dir.find_last_of('/');
    if (cut == std::string::npos || cut == 0)
        return out;
    const std::string parent = dir.substr(0, cut);
    const size_t nameAt = parent.find_last_of('/');
    const std::string name = nameAt == std::string::npos ? parent : parent.substr(nameAt + 1);
    if (kp::SameText(name, "gsc"))
        out.push_back(parent + "/");
    return out;
}

std::string UsnoSearchEntry(const std::string& folder)
{
    return IsDrivePath(folder) ? folder.substr(0, 1) : folder;
}
