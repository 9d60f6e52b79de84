#include "files/DerivedFile.h"

#include "files/FileInfo.h"
#include "files/FitsFileInfo.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t BufferBytes = 4 << 20;
// Blocks at least this large skip the buffer.
constexpr size_t DirectBytes = 64 << 10;

} // namespace

TDerivedFile::TDerivedFile(const std::string& target) : out_(target), file_(out_.File())
{
    failed_ = !out_.IsOpen();
}

TDerivedFile::~TDerivedFile() = default;

int64_t TDerivedFile::WriteHeader(TFileInfo& header)
{
    if (failed_ || written_ != 0 || !buffer_.empty())
        return -1;
    // Derived rows hold the program's unsigned values, shown without a scale;
    // those of a signed source (negatives taken as 0, results above 32767)
    // need the offset.
    if (header.GetIsFits()) {
        if (header.FitsHeader->Bzero == 0)
            header.FitsHeader->Bzero = 32768;
        header.FitsHeader->Bscale = 1;
    }
    // The header writer opens the file by name; ours stays open beside it.
    if (header.WriteFileInfo(TempPath(), 1) != 0) {
        failed_ = true;
        return -1;
    }
    // The FITS writer may have replaced the file (a header larger than its
    // default room): reopen by name.
    if (!file_.Open(TempPath(), kp::TFile::Mode::ReadWrite)) {
        failed_ = true;
        return -1;
    }
    const int64_t size = file_.Size();
    header.SetFileName(Target());
    const bool fits = header.GetIsFits();
    if (size <= 0 || (fits && size % 2880 != 0) || (!fits && size != TFileInfo::SbigHeaderSize)) {
        failed_ = true;
        return -1;
    }
    header.HeaderSize = static_cast<int>(size);
    written_ = size;
    return size;
}

bool TDerivedFile::Append(const void* data, size_t count)
{
    if (failed_)
        return false;
    const char* p = static_cast<const char*>(data);
    if (count >= DirectBytes) {
        // Large blocks go straight to the file.
        if (!Flush() || !file_.WriteExactAt(written_, p, count)) {
            failed_ = true;
            return false;
        }
        written_ += static_cast<int64_t>(count);
        return true;
    }
    if (buffer_.capacity() < BufferBytes)
        buffer_.reserve(BufferBytes);
    while (count > 0) {
        const size_t n = std::min(count, BufferBytes - buffer_.size());
        buffer_.insert(buffer_.end(), p, p + n);
        p += n;
        count -= n;
        if (buffer_.size() == BufferBytes && !Flush())
            return false;
    }
    return true;
}

bool TDerivedFile::PadTo(int block)
{
    const int64_t pad = (block - Size() % block) % block;
    if (pad == 0)
        return !failed_;
    const std::vector<char> zeros(static_cast<size_t>(pad), 0);
    return Append(zeros.data(), zeros.size());
}

bool TDerivedFile::Flush()
{
    if (failed_)
        return false;
    if (!buffer_.empty()) {
        if (!file_.WriteExactAt(written_, buffer_.data(), buffer_.size())) {
            failed_ = true;
            return false;
        }
        written_ += static_cast<int64_t>(buffer_.size());
        buffer_.clear();
    }
    return true;
}

bool TDerivedFile::Commit(bool durable)
{
    if (!Flush() || !out_.Commit(durable)) {
        failed_ = true;
        Discard();
        return false;
    }
    return true;
}

void TDerivedFile::Discard()
{
    out_.Discard();
    buffer_.clear();
}
