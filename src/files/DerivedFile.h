// The writing side of every derived image file (parts, rectangles, text
// tables, dark and flat lines, calibrated and enlarged copies): a temporary
// file in the target's folder that keeps the target's extension (so that the
// header writer picks the target's kind), renamed over the target by Commit
// and removed in every other case.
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

    bool IsOpen() const { return file_.IsOpen(); }
    bool Failed() const { return failed_; }
    const std::string& TempPath() const { return temp_; }
    const std::string& Target() const { return target_; }

    // Writes header into the empty temporary file with TFileInfo::WriteFileInfo
    // (no question), then gives header the target's name again and the header
    // size actually written. Returns that size (where the rows start), or -1.
    int64_t WriteHeader(TFileInfo& header);
    // Appends bytes at the end of what was written so far.
    bool Append(const void* data, size_t count);
    // Appends zero bytes up to the next multiple of block (FITS files).
    bool PadTo(int block);
    int64_t Size() const { return written_ + static_cast<int64_t>(buffer_.size()); }
    // Flushes, keeps the permissions of a file it replaces, renames over the
    // target. durable also syncs to disk first (for a file that replaces the
    // user's original).
    bool Commit(bool durable);
    void Discard();

private:
    bool Flush();

    std::string target_;
    std::string temp_;
    kp::TFile file_;
    std::vector<char> buffer_;
    int64_t written_ = 0;
    bool failed_ = false;
    bool done_ = false;
};
