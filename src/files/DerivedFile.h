// The writing side of every derived image file (parts, rectangles, text
// tables, dark and flat lines, calibrated and enlarged copies, and a FITS file
// whose grown header moves its rows): a temporary file that takes the
// target's place by Commit and is removed in every other case
// (kp::TAtomicFile, which also says where it lies and how a linked target is
// changed). It keeps the target's extension, so that the header writer picks
// the target's kind.
//
// Use: WriteHeader (or CopyBytes for a header kept as it is), then Append the
// rows, then Commit. Appends are buffered; every count is checked, and the
// first failure sticks: later calls do nothing and Commit fails.
#pragma once
#include "platform/File.h"

#include <cstdint>
#include <string>
#include <vector>

class TFileInfo;

class TDerivedFile {
public:
    explicit TDerivedFile(const std::string& target);
    ~TDerivedFile(); // removes the temporary file unless committed
    TDerivedFile(const TDerivedFile&) = delete;
    TDerivedFile& operator=(const TDerivedFile&) = delete;

    bool IsOpen() const { return out_.IsOpen(); }
    bool Failed() const { return failed_; }
    const std::string& TempPath() const { return out_.TempPath(); }
    const std::string& Target() const { return out_.Target(); }
    // The one message for a failure (kp::TAtomicFile::FailureText).
    std::string FailureText(const std::string& otherwise) const { return out_.FailureText(otherwise); }

    // Writes header into the empty temporary file with TFileInfo::WriteFileInfo
    // (no question), then gives header the target's name again and the header
    // size actually written. Returns that size (where the rows start), or -1.
    int64_t WriteHeader(TFileInfo& header);
    // Appends bytes at the end of what was written so far.
    bool Append(const void* data, size_t count);
    // Appends zero bytes up to the next multiple of block (FITS files).
    bool PadTo(int block);
    int64_t Size() const { return written_ + static_cast<int64_t>(buffer_.size()); }
    // Flushes and puts the file in the target's place. durable also syncs to
    // disk first (for a file that replaces the user's original).
    bool Commit(bool durable);
    void Discard();

private:
    bool Flush();

    kp::TAtomicFile out_;
    kp::TFile& file_;
    std::vector<char> buffer_;
    int64_t written_ = 0;
    bool failed_ = false;
};
