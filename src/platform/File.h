// File handles with 64-bit offsets; every count is checked by the caller
// through the return values. Closing is automatic.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace kp {

class TFile {
public:
    enum class Mode { Read, ReadWrite, Create /* truncate or make, read-write */ };

    TFile() = default;
    ~TFile() { Close(); }
    TFile(TFile&& other) noexcept;
    TFile& operator=(TFile&& other) noexcept;
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;

    // False for anything but a regular file (a folder, pipe, socket or
    // device is refused at once, without waiting on it).
    bool Open(const std::string& path, Mode mode);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }

    // Size in bytes, -1 on failure.
    int64_t Size() const;
    // Position for Read/Write; returns false when the position is not valid.
    bool Seek(int64_t offset);
    int64_t Position() const { return pos_; }

    // Bytes actually moved (short at the end of the file), -1 on failure.
    int64_t Read(void* buffer, size_t count);
    int64_t Write(const void* buffer, size_t count);
    int64_t ReadAt(int64_t offset, void* buffer, size_t count) const;
    int64_t WriteAt(int64_t offset, const void* buffer, size_t count);
    // True only when exactly count bytes moved.
    bool ReadExact(void* buffer, size_t count) { return Read(buffer, count) == static_cast<int64_t>(count); }
    bool WriteExact(const void* buffer, size_t count) { return Write(buffer, count) == static_cast<int64_t>(count); }
    bool ReadExactAt(int64_t offset, void* buffer, size_t count) const
    {
        return ReadAt(offset, buffer, count) == static_cast<int64_t>(count);
    }
    bool WriteExactAt(int64_t offset, const void* buffer, size_t count)
    {
        return WriteAt(offset, buffer, count) == static_cast<int64_t>(count);
    }
    bool Truncate(int64_t size);
    bool Sync();
    // Disk room for the first size bytes, holes of a sparse file included, so
    // that writing up to there cannot run out of it; the content stays. The
    // size grows to size when it was smaller. errno tells why it failed.
    bool Reserve(int64_t size);
    // The file will be read from start to end: the system may read further
    // ahead. Only advice; nothing fails without it.
    void AdviseSequential() const;

private:
    int fd_ = -1;
    int64_t pos_ = 0;
    std::string path_;
};

// What a write of a whole file came to: ok, or the message for a cause the
// writer knows (see TAtomicFile::FailureText), empty when it knows none.
struct TWriteResult {
    bool ok = false;
    std::string failure;
    explicit operator bool() const { return ok; }
    std::string Message(const std::string& otherwise) const { return failure.empty() ? otherwise : failure; }
};

// Whole-file helpers.
bool ReadWholeFile(const std::string& path, std::string& bytes);
TWriteResult WriteWholeFile(const std::string& path, const std::string& bytes); // through TAtomicFile

// The file that writing to path really changes: a symbolic link, or a chain
// of them, is followed to the file it names, which need not exist yet. Empty
// when the chain does not end (a loop).
std::string RealTarget(const std::string& path);

// A temporary file that takes a target's place by Commit; removed otherwise.
// By the kind of target:
//  - an ordinary file is replaced by the temporary file, renamed over it;
//  - a symbolic link (or a chain of them) stays a link: the temporary file
//    lies beside the file it names (RealTarget) and is renamed over that;
//  - a file with more than one name (hard links) would be split by a rename:
//    Commit copies the finished content into it instead, once the room for
//    all of it is reserved (a failed reservation leaves it as it was); a copy
//    that fails midway leaves it damaged and keeps the temporary file, which
//    holds the whole new content;
//  - a name for something that is no regular file (a device, a pipe, a
//    folder, also through a link) is refused, and nothing is made or changed.
// The temporary file keeps the target's extension (".a.tmp123.fit" for
// "a.fit") for writers that choose the kind of file by its name. Nothing here
// shows a message: the writer shows the one message of a failure, from
// FailureText.
class TAtomicFile {
public:
    explicit TAtomicFile(const std::string& target);
    ~TAtomicFile(); // removes the temporary file unless committed
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    bool IsOpen() const { return file_.IsOpen(); }
    TFile& File() { return file_; }
    const std::string& TempPath() const { return temp_; }
    const std::string& Target() const { return target_; }
    // Close and put in the target's place; durable also flushes to disk first
    // (for files that replace a user's original).
    bool Commit(bool durable = true);
    void Discard(); // close and remove
    // The message for a failure whose cause is known here (no regular file,
    // a folder that allows no writing, no room, a copy made in part: it names
    // the target and, where it matters, the temporary file that keeps the new
    // content); otherwise when the cause is not known here.
    std::string FailureText(const std::string& otherwise) const;

private:
    bool CopyIntoTarget(bool durable);

    std::string target_;
    std::string real_;
    std::string temp_;
    std::string failure_;
    TFile file_;
    bool done_ = false;
};

} // namespace kp
