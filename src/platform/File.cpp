#include "platform/File.h"

#include "platform/FileFaults.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kp {

TFile::TFile(TFile&& other) noexcept : fd_(other.fd_), pos_(other.pos_), path_(std::move(other.path_))
{
    other.fd_ = -1;
}

TFile& TFile::operator=(TFile&& other) noexcept
{
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        pos_ = other.pos_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

bool TFile::Open(const std::string& path, Mode mode)
{
    Close();
    // Opened without waiting: a named pipe or a device given for a file opens
    // at once here and is refused below, where a plain open of a pipe would
    // wait for a writer for ever. Only regular files are read or written.
    int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    case Mode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    }
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat st;
    const int status = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || status < 0 ||
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    pos_ = 0;
    path_ = path;
    return true;
}

void TFile::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    pos_ = 0;
}

int64_t TFile::Size() const
{
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

bool TFile::Seek(int64_t offset)
{
    if (fd_ < 0 || offset < 0)
        return false;
    pos_ = offset;
    return true;
}

int64_t TFile::ReadAt(int64_t offset, void* buffer, size_t count) const
{
    if (fd_ < 0 || offset < 0)
        return -1;
    size_t done = 0;
    auto* p = static_cast<char*>(buffer);
    while (done < count) {
        ssize_t r = ::pread(fd_, p + done, count - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0)
            break;
        done += static_cast<size_t>(r);
    }
    return static_cast<int64_t>(done);
}

int64_t TFile::WriteAt(int64_t offset, const void* buffer, size_t count)
{
    if (fd_ < 0 || offset < 0)
        return -1;
    const size_t writable = faults::WritableBytes(fd_, path_, offset, count);
    size_t done = 0;
    const auto* p = static_cast<const char*>(buffer);
    while (done < count) {
        if (done == writable)
            return -1;
        ssize_t r = ::pwrite(fd_, p + done, writable - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (r == 0)
            break;
        done += static_cast<size_t>(r);
    }
    return static_cast<int64_t>(done);
}

int64_t TFile::Read(void* buffer, size_t count)
{
    const int64_t r = ReadAt(pos_, buffer, count);
    if (r > 0)
        pos_ += r;
    return r;
}

int64_t TFile::Write(const void* buffer, size_t count)
{
    const int64_t r = WriteAt(pos_, buffer, count);
    if (r > 0)
        pos_ += r;
    return r;
}

bool TFile::Truncate(int64_t size) { return fd_ >= 0 && size >= 0 && ::ftruncate(fd_, static_cast<off_t>(size)) == 0; }

bool TFile::Sync() { return fd_ >= 0 && ::fsync(fd_) == 0; }

bool TFile::Reserve(int64_t size)
{
    if (fd_ < 0 || size < 0)
        return false;
    if (size == 0)
        return true;
    // Also when the file is already as long: the holes of a sparse file have
    // no room on the disk yet.
    int error = faults::ReserveFault(fd_, size);
    if (error == 0)
        error = ::posix_fallocate(fd_, 0, static_cast<off_t>(size));
    errno = error;
    return error == 0;
}

void TFile::AdviseSequential() const
{
    if (fd_ >= 0)
        ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    TFile f;
    if (!f.Open(path, TFile::Mode::Read))
        return false;
    const int64_t size = f.Size();
    if (size < 0)
        return false;
    std::string b(static_cast<size_t>(size), '\0');
    if (!f.ReadExactAt(0, b.data(), b.size()))
        return false;
    bytes.swap(b);
    return true;
}

TWriteResult WriteWholeFile(const std::string& path, const std::string& bytes)
{
    TAtomicFile f(path);
    if (f.IsOpen() && f.File().WriteExact(bytes.data(), bytes.size()) && f.Commit())
        return {true, {}};
    return {false, f.FailureText({})};
}

std::string RealTarget(const std::string& path)
{
    std::string p = path;
    // As many links as the system itself follows.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return p;
        std::string link(PATH_MAX, '\0');
        const ssize_t n = ::readlink(p.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<size_t>(n) >= link.size())
            return {};
        link.resize(static_cast<size_t>(n));
        // A relative link is read from the folder that holds it.
        const size_t slash = p.find_last_of('/');
        if (link[0] != '/' && slash != std::string::npos)
            link = p.substr(0, slash + 1) + link;
        p = link;
    }
    return {};
}

namespace {

std::string FolderForbidsMessage(const std::string& target, const std::string& folder)
{
    return " Can not write the file " + target + " , the folder " + folder + " does not allow writing ";
}

std::string NoRoomMessage(const std::string& target)
{
    return " Can not write the file " + target + " , the disk has no room for it; the file is as it was ";
}

std::string WrittenInPartMessage(const std::string& target, const std::string& temp)
{
    return " " + target + " was written only in part, its new content is kept in " + temp + " ";
}

// Something is at real but no regular file (a device, a pipe, a folder).
bool IsOther(const std::string& real)
{
    struct stat st;
    return ::stat(real.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

} // namespace

TAtomicFile::TAtomicFile(const std::string& target) : target_(target), real_(RealTarget(target))
{
    if (real_.empty())
        return;
    // A device or a pipe is never replaced by a file.
    if (IsOther(real_)) {
        failure_ = NotRegularFileMessage(target_);
        return;
    }
    static std::mt19937_64 rng{std::random_device{}()};
    const size_t slash = real_.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : real_.substr(0, slash + 1);
    const std::string nameExt = slash == std::string::npos ? real_ : real_.substr(slash + 1);
    const size_t dot = nameExt.find_last_of('.');
    const std::string ext = dot == std::string::npos || dot == 0 ? std::string() : nameExt.substr(dot);
    const std::string name = nameExt.substr(0, nameExt.size() - ext.size());
    struct stat st;
    const bool replaces = ::stat(real_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    for (int attempt = 0; attempt < 16 && !file_.IsOpen(); ++attempt) {
        temp_ = dir + "." + name + ".tmp" + std::to_string(rng() % 1000000000ULL) + ext;
        int fd = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            // What others may not read of the original they may not read of
            // its new content while it is written either.
            if (replaces) {
                [[maybe_unused]] const int kept = ::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
                ::fchmod(fd, (st.st_mode & 0777) | S_IRUSR | S_IWUSR);
            }
            ::close(fd);
            if (!file_.Open(temp_, TFile::Mode::ReadWrite))
                ::unlink(temp_.c_str());
        } else if (errno != EEXIST) {
            // As root the permission bits stop nothing: a read-only mount or
            // an immutable folder does.
            if (errno == EACCES || errno == EPERM || errno == EROFS)
                failure_ = FolderForbidsMessage(target_, dir.empty() ? std::string(".") : ExtractFileDir(dir));
            break;
        }
    }
    if (!file_.IsOpen())
        temp_.clear();
}

TAtomicFile::~TAtomicFile()
{
    if (!done_)
        Discard();
}

std::string TAtomicFile::FailureText(const std::string& otherwise) const
{
    return failure_.empty() ? otherwise : failure_;
}

bool TAtomicFile::Commit(bool durable)
{
    if (done_ || !file_.IsOpen())
        return false;
    // What took the target's place meanwhile is not replaced either.
    if (IsOther(real_)) {
        failure_ = NotRegularFileMessage(target_);
        Discard();
        return false;
    }
    struct stat st;
    const bool replaces = ::stat(real_.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (replaces && st.st_nlink > 1)
        return CopyIntoTarget(durable);
    // Keep the permissions of a file we replace.
    if (replaces)
        ::chmod(temp_.c_str(), st.st_mode & 07777);
    const bool ok = !durable || file_.Sync();
    file_.Close();
    if (!ok || ::rename(temp_.c_str(), real_.c_str()) != 0) {
        Discard();
        return false;
    }
    done_ = true;
    return true;
}

bool TAtomicFile::CopyIntoTarget(bool durable)
{
    // The whole new content is on disk, and the room for it reserved, before
    // the first byte of the target changes.
    const int64_t size = file_.Size();
    TFile out;
    if (size < 0 || !file_.Sync() || !out.Open(real_, TFile::Mode::ReadWrite)) {
        Discard();
        return false;
    }
    const int64_t old = out.Size();
    if (old < 0 || !out.Reserve(size)) {
        if (errno == ENOSPC)
            failure_ = NoRoomMessage(target_);
        out.Truncate(old);
        Discard();
        return false;
    }
    std::vector<char> chunk(1 << 20);
    bool ok = true;
    for (int64_t at = 0; ok && at < size;) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(chunk.size()), size - at));
        ok = file_.ReadExactAt(at, chunk.data(), n) && out.WriteExactAt(at, chunk.data(), n);
        at += static_cast<int64_t>(n);
    }
    ok = ok && out.Truncate(size) && (!durable || out.Sync());
    if (!ok) {
        // The target is damaged; the temporary file keeps the one whole copy.
        file_.Close();
        done_ = true;
        failure_ = WrittenInPartMessage(target_, temp_);
        return false;
    }
    Discard();
    done_ = true;
    return true;
}

void TAtomicFile::Discard()
{
    file_.Close();
    if (!temp_.empty() && !done_)
        ::unlink(temp_.c_str());
    done_ = true;
}

} // namespace kp
