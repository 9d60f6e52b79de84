// Shared helpers of the test programs.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kt {

// A fresh program folder (KESTRAVA_HOME) for the whole test program, so no test
// reads or writes the user's files.
void InstallTestEnvironment();

// A folder removed at the end of the scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A character device at path with the null device's numbers; where mknod is
// refused (not root), a symbolic link to /dev/null, which a writer must follow
// to the device just the same.
void MakeCharDevice(const std::string& path);
// What stands at path, as lstat tells it (kind, device numbers, inode), to
// show that a writer left it as it was.
std::string NodeIdentity(const std::string& path);

// A small file system for the scope: a tmpfs of size bytes mounted on a fresh
// folder where the test may mount one (root), else a plain folder on a disk
// that reports itself full past size bytes (kp::faults). Mounted() tells which.
class SmallDisk {
public:
    enum class Kind { Tmpfs, Seam };
    SmallDisk(Kind kind, int64_t size);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Mounted() const { return mounted_; }
    std::string file(const std::string& name) const { return dir_.file(name); }
    // Folder on it that allows no writing: the disk made read-only where it
    // is mounted, the folder's write bits taken away otherwise.
    void ForbidWriting();

private:
    TempDir dir_;
    bool mounted_ = false;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// Runs /usr/bin/python3 with the script text and args; returns its stdout.
// The test fails (not skips) when python exits non-zero.
std::string RunPython(const std::string& script, const std::vector<std::string>& args = {});
// Runs an outside program by absolute path; returns its exit code and stdout.
int RunTool(const std::string& program, const std::vector<std::string>& args, std::string* out = nullptr,
            std::string* err = nullptr);

// fitsverify on a FITS file: it must report neither warning nor error.
void ExpectFitsVerified(const std::string& path);

// A locale whose decimal separator is a comma (de_DE.UTF-8, made by
// scripts/setup) set for one category during the scope, the previous one
// restored at its end. When none can be set the test fails and Ok() is false.
class ScopedCommaLocale {
public:
    explicit ScopedCommaLocale(int category);
    ~ScopedCommaLocale();
    ScopedCommaLocale(const ScopedCommaLocale&) = delete;
    ScopedCommaLocale& operator=(const ScopedCommaLocale&) = delete;
    bool Ok() const { return ok_; }

private:
    int category_;
    std::string saved_;
    bool ok_ = false;
};

// A named pipe made at path for the scope, with a guard against a reader or a
// writer that waits on it: once the bound has passed, the guard opens the
// pipe's other end again and again and takes what is written, so a blocked
// open, read or write ends (and the test sees Fired()) instead of hanging the
// test program.
class ScopedFifo {
public:
    explicit ScopedFifo(std::string path, int boundSeconds = 20);
    ~ScopedFifo();
    ScopedFifo(const ScopedFifo&) = delete;
    ScopedFifo& operator=(const ScopedFifo&) = delete;
    const std::string& path() const { return path_; }
    // True when a reader was still waiting when the bound passed, or a writer
    // wrote after it.
    bool Fired();

private:
    std::string path_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    bool fired_ = false;
    int reader_ = -1; // the guard's end, once the bound has passed
    std::thread guard_;
    void Drain(); // with the lock held
};

// A pipe or a character device (MakeCharDevice) at a path the program names
// itself: the pipe's guard, none for the device.
std::unique_ptr<ScopedFifo> MakeNoRegularFile(const std::string& path, bool pipe);

// What a writer must refuse, for the scope: a pipe, a character device
// (MakeCharDevice) and a symbolic link to the device, in dir, named "pipe",
// "device" and "link" with the extension given.
class NoRegularFiles {
public:
    NoRegularFiles(const TempDir& dir, const std::string& ext);
    ~NoRegularFiles();
    NoRegularFiles(const NoRegularFiles&) = delete;
    NoRegularFiles& operator=(const NoRegularFiles&) = delete;
    std::vector<std::string> All() const { return {fifo_.path(), device_, link_}; }
    // A writer waited on the pipe (ScopedFifo::Fired).
    bool Fired() { return fifo_.Fired(); }

private:
    ScopedFifo fifo_;
    std::string device_, link_;
};

} // namespace kt
