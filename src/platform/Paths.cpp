/*
 * Chooses the folder where the program keeps its files, and offers the path and file helpers built
 * around it. The folder is chosen on first use, cached under a mutex and kept until
 * ResetProgramFolder clears it. The name helpers work on text alone and accept both slash and
 * backslash, while the file checks ask stat, which follows symbolic links. Most failures come back
 * as false, -1 or an empty string.
 */
#include "platform/Paths.h"

#include "platform/File.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef KESTRAVA_DATA_DIR
#define KESTRAVA_DATA_DIR ""
#endif

namespace fs = std::filesystem;

namespace kp {
namespace {

// Empty means not chosen yet; read and written only with g_mutex held.
std::string g_folder;
std::mutex g_mutex;

// Empty when the link cannot be read; Writable refuses that, so Choose moves on to the home
// folder.
std::string ExecutableFolder()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return exe.parent_path().string();
}

bool Writable(const std::string& dir) { return !dir.empty() && ::access(dir.c_str(), W_OK) == 0; }

// Copies files of the installed data that the folder lacks; never replaces a file.
void FillFrom(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    if (from.empty() || !fs::is_directory(from, ec))
        return;
    // A folder is visited before its contents, so the parent exists by the time a file is copied.
    // The increment sets ec afresh, so one file that fails to copy does not end the walk.
    for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path rel = fs::relative(it->path(), from, ec);
        const fs::path dst = to / rel;
        if (it->is_directory(ec))
            fs::create_directories(dst, ec);
        else if (!fs::exists(dst, ec))
            fs::copy_file(it->path(), dst, ec);
    }
}

// Tries KESTRAVA_HOME, then the executable's folder if it is writable, then a folder under HOME,
// or under /tmp without one. Only the last is filled from the installed data.
std::string Choose()
{
    if (const char* home = std::getenv("KESTRAVA_HOME"); home && *home) {
        std::error_code ec;
        fs::create_directories(home, ec);
        return home;
    }
    const std::string exe = ExecutableFolder();
    if (Writable(exe))
        return exe;
    const char* h = std::getenv("HOME");
    fs::path dir = fs::path(h && *h ? h : "/tmp") / ".local/share/kestrava";
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The installed data sits beside the executable, or in the source tree for a build.
    fs::path installed = fs::path(exe) / "data";
    if (!fs::is_directory(installed, ec))
        installed = KESTRAVA_DATA_DIR;
    FillFrom(installed, dir);
    return dir.string();
}

bool IsSep(char c) { return c == '/' || c == '\\'; }

// Gives npos when there is no separator, which each caller has to test before doing arithmetic
// with it.
size_t LastSep(const std::string& p)
{
    const size_t i = p.find_last_of("/\\");
    return i;
}

} // namespace

// The lock is held during Choose, so threads that arrive together get the same choice. The mutex
// is not recursive: nothing Choose calls may come back here.
std::string ProgramFolder()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_folder.empty())
        g_folder = IncludeTrailingPathDelimiter(Choose());
    return g_folder;
}

std::string ProgramFile(const std::string& relative) { return ProgramFolder() + NormalizeSeparators(relative); }

// The next ProgramFolder call reads the environment again; strings handed out earlier are copies
// and keep the old folder.
void ResetProgramFolder()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_folder.clear();
}

std::string NormalizeSeparators(const std::string& path)
{
    std::string r = path;
    for (char& c : r)
        if (c == '\\')
            c = '/';
    return r;
}

// Keeps the separator, so folder and name join back to the whole: "/a/b.txt" gives "/a/", and
// "b.txt" gives an empty string.
std::string ExtractFilePath(const std::string& path)
{
    const size_t i = LastSep(path);
    return i == std::string::npos ? std::string() : path.substr(0, i + 1);
}

std::string ExtractFileDir(const std::string& path)
{
    const size_t i = LastSep(path);
    if (i == std::string::npos)
        return {};
    // The root keeps its slash: "/b.txt" gives "/", whereas "/a/b.txt" gives "/a".
    return i == 0 ? path.substr(0, 1) : path.substr(0, i);
}

std::string ExtractFileName(const std::string& path)
{
    const size_t i = LastSep(path);
    return i == std::string::npos ? path : path.substr(i + 1);
}

std::string ExtractFileExt(const std::string& path)
{
    const size_t sep = LastSep(path);
    const size_t dot = path.find_last_of('.');
    // A dot before the last separator belongs to a folder: "/a.b/c" has no extension. The result
    // includes the dot, and a name such as ".cfg" is extension as a whole.
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep))
        return {};
    return path.substr(dot);
}

// Replaces only the last extension, and ext brings its own dot: "a.tar.gz" with ".x" becomes
// "a.tar.x". A name without an extension gets ext appended.
std::string ChangeFileExt(const std::string& path, const std::string& ext)
{
    const std::string old = ExtractFileExt(path);
    return path.substr(0, path.size() - old.size()) + ext;
}

std::string IncludeTrailingPathDelimiter(const std::string& dir)
{
    if (!dir.empty() && IsSep(dir.back()))
        return dir;
    return dir + "/";
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Not the opposite of FileExists: for a path that does not exist both are false.
bool IsNotRegularFile(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

std::string NotRegularFileMessage(const std::string& path)
{
    return " Can not open " + path + " , it is not a regular file ";
}

std::string OpenFailureText(const std::string& path, const std::string& otherwise)
{
    return IsNotRegularFile(path) ? NotRegularFileMessage(path) : otherwise;
}

bool DirectoryExists(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& dir)
{
    std::error_code ec;
    fs::create_directories(dir, ec);
    // Asks for the result instead of using create_directories' return value, which is false when
    // the folder was already there.
    return DirectoryExists(dir);
}

bool DeleteFile(const std::string& path)
{
    std::error_code ec;
    // False also when there was nothing to remove. A symbolic link is removed itself, not its
    // target, and an empty folder goes too.
    return fs::remove(path, ec) && !ec;
}

bool CopyFile(const std::string& from, const std::string& to)
{
    std::string bytes;
    TFile in;
    if (!in.Open(from, TFile::Mode::Read))
        return false;
    // Until Commit the data goes to a temporary file, so each early return below leaves the target
    // untouched and the destructor removes the partial copy.
    TAtomicFile out(to);
    if (!out.IsOpen())
        return false;
    std::vector<char> buf(1 << 20);
    for (int64_t off = 0;;) {
        const int64_t r = in.ReadAt(off, buf.data(), buf.size());
        if (r < 0)
            return false;
        if (r == 0)
            break;
        if (!out.File().WriteExact(buf.data(), static_cast<size_t>(r)))
            return false;
        off += r;
    }
    return out.Commit(false);
}

// Compares device and inode, so hard links and symbolic links to one file count as the same. False
// if either path cannot be read by stat, even when both texts are equal.
bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int64_t FileSize(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    // An empty file gives 0, distinct from the -1 for a failure.
    return static_cast<int64_t>(st.st_size);
}

// Returns the path as spelled on disk, or empty when some component has no match. With
// "/data/img.fit" on disk, "/Data/IMG.fit" is resolved from the root: "/data/" first, then
// "img.fit" within it.
std::string FindFileCaseInsensitive(const std::string& path)
{
    const std::string p = NormalizeSeparators(path);
    struct stat st;
    if (::stat(p.c_str(), &st) == 0)
        return p;
    // Walk component by component, matching each without regard to case.
    std::string cur = p.size() && p[0] == '/' ? "/" : "";
    size_t i = cur.size();
    while (i <= p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos)
            j = p.size();
        const std::string comp = p.substr(i, j - i);
        i = j + 1;
        if (comp.empty())
            continue;
        // A relative path starts with cur empty; "." serves only for listing, so the result gets
        // no "./" in front.
        const std::string dir = cur.empty() ? "." : cur;
        std::string candidate = cur + comp;
        // The exact spelling of a component wins; the folder is listed only when that is missing.
        // Among several names that differ in case, the first one listed is taken, and the walk
        // never goes back to try another.
        if (::stat(candidate.c_str(), &st) != 0) {
            std::string found;
            std::error_code ec;
            for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
                const std::string name = it->path().filename().string();
                if (name.size() == comp.size()) {
                    bool same = true;
                    for (size_t k = 0; k < name.size() && same; ++k)
                        same = std::tolower(static_cast<unsigned char>(name[k])) ==
                               std::tolower(static_cast<unsigned char>(comp[k]));
                    if (same) {
                        found = name;
                        break;
                    }
                }
            }
            if (found.empty())
                return {};
            candidate = cur + found;
        }
        cur = j < p.size() ? candidate + "/" : candidate;
    }
    // A listed name can be a link whose target is gone, so the finished path is checked once more.
    return ::stat(cur.c_str(), &st) == 0 ? cur : std::string();
}

} // namespace kp
