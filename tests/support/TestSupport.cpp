/*
 * Gives tests temporary folders, special files, small disks, a comma locale and runs of outside
 * programs, many of them as objects whose destructors undo what was set up. Temporary folders are
 * the base: a small disk and a tool run each own one, and what was mounted or locked there must be
 * released before the folder is deleted. Trouble is mostly reported as a non-fatal GoogleTest
 * failure, so the caller goes on, perhaps with empty text; a temporary folder that cannot be made
 * throws instead. The pipe runs a guard thread, which shares its state with the test under one
 * mutex.
 */
#include "support/TestSupport.h"

#include "platform/File.h"
#include "platform/FileFaults.h"
#include "platform/Paths.h"
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#ifndef KESTRAVA_PYTHON
#define KESTRAVA_PYTHON "/usr/bin/python3"
#endif

namespace fs = std::filesystem;

namespace kt {
namespace {

std::string MakeTemp(const char* prefix)
{
    // mkdtemp overwrites the six X in place, so the template has to be a writable string;
    // afterwards it holds the name of a folder that already exists.
    std::string templ = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (!::mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    return templ;
}

} // namespace

void InstallTestEnvironment()
{
    // Static, so that the exit handler, which captures nothing, can reach it. It is built before
    // atexit registers the handler, and exit work runs in reverse order, so the string is still
    // alive when the handler reads it.
    static std::string home = MakeTemp("kestrava-home-");
    ::setenv("KESTRAVA_HOME", home.c_str(), 1);
    kp::ResetProgramFolder();
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(home, ec);
    });
}

TempDir::TempDir() : path_(MakeTemp("kestrava-test-")) {}

TempDir::~TempDir()
{
    // With an error code a file system error does not throw out of the destructor; what cannot be
    // removed stays behind.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void MakeCharDevice(const std::string& path)
{
    // A path that is already taken makes both mknod and the link fail, which is reported as a test
    // failure.
    if (::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
        std::error_code ec;
        fs::create_symlink("/dev/null", path, ec);
        if (ec)
            ADD_FAILURE() << "no device can be made at " << path;
    }
}

std::string NodeIdentity(const std::string& path)
{
    struct stat st;
    // lstat looks at a link itself, so a link replaced by a regular file changes the text; a path
    // that has vanished gives "nothing" and so differs too.
    if (::lstat(path.c_str(), &st) != 0)
        return "nothing";
    return std::to_string(st.st_mode) + " " + std::to_string(st.st_rdev) + " " + std::to_string(st.st_ino) + " " +
           std::to_string(st.st_size);
}

NoRegularFiles::NoRegularFiles(const TempDir& dir, const std::string& ext)
    : fifo_(dir.file("pipe" + ext)), device_(dir.file("device" + ext)), link_(dir.file("link" + ext))
{
    MakeCharDevice(device_);
    std::error_code ec;
    fs::create_symlink(device_, link_, ec);
    if (ec)
        ADD_FAILURE() << "no link can be made at " << link_;
}

NoRegularFiles::~NoRegularFiles()
{
    std::error_code ec;
    // Removing a link leaves its target alone, so /dev/null stays even where device_ is only a
    // link to it. The pipe is unlinked later, by the destructor of fifo_.
    fs::remove(device_, ec);
    fs::remove(link_, ec);
}

SmallDisk::SmallDisk(Kind kind, int64_t size)
{
    if (kind == Kind::Tmpfs) {
        const std::string options = "size=" + std::to_string(size);
        mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    // Also reached when a tmpfs was asked for but the mount was refused.
    if (!mounted_)
        kp::faults::SetDiskRoom(size);
}

SmallDisk::~SmallDisk()
{
    if (mounted_) {
        ::umount2(dir_.path().c_str(), MNT_DETACH);
    } else {
        kp::faults::Reset();
        unsigned flags = 0;
        const int fd = ::open(dir_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // An immutable folder refuses both chmod and the removal of its entries, so the flag goes
        // first and the write bits come back after it. Only then can the destructor of dir_, which
        // runs after this body, empty the folder.
        if (fd >= 0) {
            if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL)) {
                flags &= ~FS_IMMUTABLE_FL;
                ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
            }
            ::close(fd);
        }
        ::chmod(dir_.path().c_str(), 0700);
    }
}

void SmallDisk::ForbidWriting()
{
    if (mounted_) {
        if (::mount(nullptr, dir_.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            ADD_FAILURE() << "the test disk can not be made read-only";
        return;
    }
    // As root the write bits stop nothing; an immutable folder does.
    bool immutable = false;
    const int fd = ::open(dir_.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    unsigned flags = 0;
    if (fd >= 0 && ::geteuid() == 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        // Added to the flags just read, because SETFLAGS replaces the whole set. If a step fails,
        // immutable stays false and the write bits are taken away instead.
        flags |= FS_IMMUTABLE_FL;
        immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0)
        ::close(fd);
    if (!immutable)
        ::chmod(dir_.path().c_str(), 0555);
}

std::string ReadFile(const std::string& path)
{
    std::string b;
    if (!kp::ReadWholeFile(path, b))
        ADD_FAILURE() << "cannot read " << path;
    return b;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    kp::TFile f;
    if (!f.Open(path, kp::TFile::Mode::Create) || !f.WriteExact(bytes.data(), bytes.size()))
        ADD_FAILURE() << "cannot write " << path;
}

int RunTool(const std::string& program, const std::vector<std::string>& args, std::string* out, std::string* err)
{
    TempDir tmp;
    const std::string outFile = tmp.file("out"), errFile = tmp.file("err");
    const kp::ProcessResult r = kp::RunAndWait(program, args, "", outFile, errFile);
    // Both files are read before the return, which deletes tmp and them with it.
    std::string o, e;
    kp::ReadWholeFile(outFile, o);
    kp::ReadWholeFile(errFile, e);
    if (out)
        *out = o;
    if (err)
        *err = e;
    if (!r.started)
        ADD_FAILURE() << "cannot start " << program;
    return r.exitCode;
}

std::string RunPython(const std::string& script, const std::vector<std::string>& args)
{
    TempDir tmp;
    const std::string file = tmp.file("script.py");
    WriteFile(file, script);
    // The script's path comes first, so python runs that file and the script finds args from
    // sys.argv[1] on.
    std::vector<std::string> a = {file};
    a.insert(a.end(), args.begin(), args.end());
    std::string out, err;
    const int rc = RunTool(KESTRAVA_PYTHON, a, &out, &err);
    EXPECT_EQ(rc, 0) << "python failed:\n" << err;
    return out;
}

void ExpectFitsVerified(const std::string& path)
{
    std::string out, err;
    const int rc = RunTool("/usr/bin/fitsverify", {path}, &out, &err);
    EXPECT_NE(out.find("**** Verification found 0 warning(s) and 0 error(s). ****"), std::string::npos) << path << "\n"
                                                                                                        << out << err;
    EXPECT_EQ(rc, 0) << path;
}

ScopedCommaLocale::ScopedCommaLocale(int category) : category_(category)
{
    const char* current = std::setlocale(category, nullptr);
    // Copied, because a later setlocale call may overwrite the text the pointer refers to.
    saved_ = current ? current : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"}) {
        // The decimal point follows LC_NUMERIC, so the category must be that one or LC_ALL for
        // this check to succeed. A name that sets but brings no comma is undone by the restore
        // after the loop.
        if (std::setlocale(category, name) && std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
            ok_ = true;
            return;
        }
    }
    std::setlocale(category, saved_.c_str());
    ADD_FAILURE() << "no locale with a decimal comma can be set (scripts/setup makes de_DE.UTF-8)";
}

ScopedCommaLocale::~ScopedCommaLocale()
{
    std::setlocale(category_, saved_.c_str());
}

ScopedFifo::ScopedFifo(std::string path, int boundSeconds) : path_(std::move(path))
{
    if (::mkfifo(path_.c_str(), 0644) != 0)
        ADD_FAILURE() << "mkfifo " << path_ << ": " << std::strerror(errno);
    // A writer still writing when the guard lets go would be killed by the
    // signal rather than told.
    std::signal(SIGPIPE, SIG_IGN);
    guard_ = std::thread([this, boundSeconds] {
        std::unique_lock<std::mutex> lock(mutex_);
        // The wait gives up the mutex and returns true once the destructor sets stopping_; a test
        // that ends within the bound, 20 seconds by default, leaves here without the guard
        // touching the pipe.
        if (stop_.wait_for(lock, std::chrono::seconds(boundSeconds), [this] { return stopping_; }))
            return;
        // Only a reader that is there lets a writer open without waiting.
        int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        // Without a reader the non-blocking open fails at once. Success means a reader was
        // waiting, and closing this end again lets it see the end of the data.
        if (fd >= 0) {
            fired_ = true;
            ::close(fd);
        }
        // A writer waits for a reader: this one lets it open, and takes what
        // it writes, so that it never waits on a full pipe either.
        reader_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // From here on the guard's own reader_ makes the write open succeed, so that proves
        // nothing about others and fired_ is left alone. Opening and closing every 50 ms still
        // frees a reader that arrives late.
        do {
            Drain();
            fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
        } while (!stop_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stopping_; }));
        if (reader_ >= 0)
            ::close(reader_);
        reader_ = -1;
    });
}

void ScopedFifo::Drain()
{
    char buffer[65536];
    // read gives 0 when no writer has the pipe open and -1 when one has but nothing is waiting;
    // both end the loop. Before the bound reader_ is -1 and nothing is read.
    while (reader_ >= 0 && ::read(reader_, buffer, sizeof buffer) > 0)
        fired_ = true;
}

std::unique_ptr<ScopedFifo> MakeNoRegularFile(const std::string& path, bool pipe)
{
    if (pipe)
        return std::make_unique<ScopedFifo>(path);
    MakeCharDevice(path);
    return nullptr;
}

bool ScopedFifo::Fired()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    Drain(); // what a writer wrote since the guard last looked
    return fired_;
}

ScopedFifo::~ScopedFifo()
{
    {
        // Set under the mutex, so the change cannot slip in between the guard's check of stopping_
        // and its sleep, where the wake-up would be lost.
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    // The mutex must be free by now, as the guard takes it again to leave its wait. Joining comes
    // before the members it uses are destroyed.
    guard_.join();
    ::unlink(path_.c_str());
}

} // namespace kt
