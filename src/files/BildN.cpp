/*
 * Reads bands of 16-bit image rows into memory for showing, and writes new files from an image:
 * runs of rows, rectangles (also as text tables), dark and flat lines, corrected images and
 * threefold enlargements. A writer closes the image file, checks the geometry, sizes the row
 * buffers, lets OpenSource check and open the source, and then streams rows into a TDerivedFile
 * that is finished by Commit. Pixels become host values for arithmetic and take the target's form
 * again before they are written. Dark and flat lines live in the caller's TCalibrationLines and
 * must be created or loaded before Correct can use them.
 */
#include "files/BildN.h"

#include "files/DerivedFile.h"
#include "files/FitsFileInfo.h"
#include "files/FitsWcs.h"
#include "files/PixelKernels.h"
#include "files/RowPipeline.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "platform/Paths.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <new>

namespace {

const char* const kHeightMessage =
    "  Error in WritePartOfImage , trying to read after end of file Height >start+height";
const char* const kBufSizeMessage =
    " Error in klassenN in WritePartOfImageRect(TRect Rect1,AnsiString FileName)\n    (wS*2 > bufsize)  ";

// Rows are streamed in blocks of about this many bytes
// (small enough to stay in the processor's cache between read and write).
constexpr int64_t ChunkBytes = 256 << 10;

std::string CannotOpenMessage(const std::string& name)
{
    return " Can not open the image file " + name + " ";
}
std::string ShortFileMessage(const std::string& name)
{
    return " Error reading the image file " + name + " , the file is shorter than its header says ";
}
std::string NoHeaderMessage(const std::string& name)
{
    return " The FITS header of " + name + " can not be read any more, nothing is written ";
}
// Turns a failed status of OpenFile into a message: ReadNoFile means the file did not open, and
// whatever else comes in is told as an unreadable header. Callers must have ruled out ReadOk
// first.
std::string OpenFailureMessage(int status, const std::string& name)
{
    return status == TBildN::ReadNoFile ? CannotOpenMessage(name) : NoHeaderMessage(name);
}
std::string CannotWriteMessage(const std::string& name)
{
    return " Can not write the file " + name + " ";
}
std::string SameFileMessage(const std::string& name)
{
    return " The new file can not be the image file itself, choose another name: " + name + " ";
}
std::string NoMemoryMessage()
{
    return " Can not allocate memory in klassenN for the rows of a new file ";
}
// What a writer says when an exception stops it: no memory, or a header item
// the new file's times or positions need is no number. -1; others go on.
int WriterStopped()
{
    try {
        // The bare throw raises again the exception that the caller's catch (...) is holding, so
        // that one place can sort the types. Call this from inside a handler only: with no
        // exception active, throw; ends the program through std::terminate.
        throw;
    } catch (const std::bad_alloc&) {
        kp::ShowMessage(NoMemoryMessage());
    } catch (const kp::EConvertError& e) {
        kp::ShowMessage(e.what());
    }
    return -1;
}

bool IsTextTableName(const std::string& name)
{
    // Just these three spellings select the text table; a name such as "a.tXt" is written as an
    // image file.
    const std::string ext = kp::ExtractFileExt(name);
    return ext == ".txt" || ext == ".Txt" || ext == ".TXT";
}

// Rows of width pixels per chunk of the streamed writers, no more than the
// rows to be streamed: a small image needs no buffers of a chunk's size.
int RowsPerChunk(int width, int64_t rows)
{
    // A row of 2048 pixels takes 4096 bytes, so 262144 / 4096 = 64 rows go into a chunk, or fewer
    // when fewer are to be streamed. A row longer than a chunk would give 0, and the outer max
    // then keeps one row, without which the callers' loops would not advance.
    return static_cast<int>(std::max<int64_t>(1, std::min(rows, ChunkBytes / (2 * int64_t(width)))));
}

// Converts rows read from the source into host values, and host values into
// the form of the target file.
struct PixelForms {
    const TFitsFileInfo& source;
    const TFitsFileInfo* target; // null: the target holds host values (SBIG, text)

    // Tells whether the conversion can be left out. Host values going to a host-value target need
    // none, and neither do FITS pixels going to a FITS target with the same Bzero; every mixed
    // pair has to go through ToHost and ToTarget.
    bool Raw() const
    {
        // Same form on both sides: the bytes can be copied as they are.
        if (!source.FitsDataFlag)
            return target == nullptr;
        return target != nullptr && source.Bzero == target->Bzero;
    }
    void ToHost(uint16_t* p, int64_t bytes) const { source.FitsToHost(p, bytes); }
    // Expects host values, so it has to follow ToHost. With a null target the values are left as
    // they are, which is the form SBIG and text output take.
    void ToTarget(uint16_t* p, int64_t bytes) const
    {
        if (target)
            target->HostToFits(p, bytes);
    }
};

// The rows of the open image file, read in blocks.
class RowReader {
public:
    // Keeps a reference to the file and a copy of the offset. Build it after OpenFile, which may
    // refresh HeaderSize, and do not let it outlive the file object.
    RowReader(const kp::TFile& file, int64_t dataOffset, int width) : file_(file), offset_(dataOffset), width_(width) {}
    // Rows first .. first + count - 1 into dest; false when they are not all there.
    bool Read(int64_t first, int64_t count, uint16_t* dest) const
    {
        const int64_t bytes = count * 2 * width_;
        return file_.ReadExactAt(offset_ + first * 2 * width_, dest, static_cast<size_t>(bytes));
    }

private:
    const kp::TFile& file_;
    int64_t offset_;
    int width_;
};

// Closes the image file when the operation ends, however it ends.
struct FileCloser {
    // Declared by the writers before OpenSource is called, so that a source that opened but then
    // failed the size check is closed as well. CloseFile may run on a file that is already closed,
    // so an early return costs nothing.
    TBildN& image;
    ~FileCloser() { image.CloseFile(); }
};

} // namespace

// ---------------------------------------------------------------------------
// Program-wide lines

TCalibrationLines::TCalibrationLines()
    : DarkLine(InitialSize, 0), DarkLineSize(InitialSize), FlatLine(InitialSize, 0), FlatLineSize(InitialSize)
{
}

namespace {

void GrowLine(std::vector<uint16_t>& line, int& size, int width)
{
    // A line that is already long enough keeps its contents and its size; size is the usable
    // length, not the width of the line last stored in it.
    if (size >= width)
        return;
    // The old values are not carried over: the callers copy a whole new line in right afterwards.
    // The new vector is built before the swap, so a failed allocation leaves the old line in
    // place. For a width of 3000 it gets 3005 elements and size becomes 3003.
    std::vector<uint16_t> grown(static_cast<size_t>(width) + 5, 0);
    line.swap(grown);
    size = width + 3;
}

} // namespace

void TCalibrationLines::GrowDarkLine(int width)
{
    GrowLine(DarkLine, DarkLineSize, width);
}
void TCalibrationLines::GrowFlatLine(int width)
{
    GrowLine(FlatLine, FlatLineSize, width);
}

// ---------------------------------------------------------------------------
// Construction, copy, buffers

TBildN::TBildN()
{
    // bufsize counts bytes while the other row buffers count pixels, hence the halves. If an
    // allocation fails, both capacities are set to 0, which makes Speicherz and GetMemBuf allocate
    // anew when they are next asked for room.
    try {
        RowBuffer.assign(InitialBufSize, 0);
        DarkRow.assign(InitialBufSize / 2, 0);
        FlatRow.assign(InitialBufSize / 2, 0);
        ColumnSums.assign(InitialBufSize / 2, 0);
        bufsize = InitialBufSize;
        Pixels.assign(static_cast<size_t>(InitialPixelAlloc), 0);
        PixelCapacity = InitialPixelCapacity;
    } catch (const std::bad_alloc&) {
        kp::ShowMessage(" Can not allocate memory in TBildN(), klassenN , save all, exit program ");
        PixelCapacity = 0;
        bufsize = 0;
    }
}

TBildN::TBildN(TBildN& bbild) : TBildN()
{
    CopyFrom(bbild);
}

TBildN::~TBildN()
{
    CloseFile();
}

TBildN& TBildN::operator=(TBildN& bbild)
{
    if (this != &bbild)
        CopyFrom(bbild);
    return *this;
}

// Makes this image a copy of bbild with its own buffers but no open file. The source's file is
// closed too, which is why it is taken by non-const reference. It must not be called with the
// object itself, because the buffers are emptied before they are copied; operator= checks for
// that.
void TBildN::CopyFrom(TBildN& bbild)
{
    bbild.CloseFile();
    CloseFile();
    try {
        // Swapping with an empty vector gives the memory back at once, where clear() would keep
        // it. The old and the new band therefore need not fit into memory together.
        std::vector<uint16_t>().swap(Pixels);
        std::vector<uint8_t>().swap(RowBuffer);
        std::vector<uint16_t>().swap(DarkRow);
        std::vector<uint16_t>().swap(FlatRow);
        std::vector<uint64_t>().swap(ColumnSums);
        Pixels = bbild.Pixels;
        RowBuffer = bbild.RowBuffer;
        DarkRow = bbild.DarkRow;
        FlatRow = bbild.FlatRow;
        ColumnSums = bbild.ColumnSums;
        PixelCapacity = bbild.PixelCapacity;
        bufsize = bbild.bufsize;
    } catch (const std::bad_alloc&) {
        kp::ShowMessage(
            " Can not allocate memory in operator=TBildN(TBildN &bbild), klassenN , save all, exit program ");
        // A copy that stopped halfway would leave buffers that do not match their sizes, so all of
        // them are emptied and both capacities go to 0. The settings and the file information
        // below are still taken over.
        Pixels.clear();
        RowBuffer.clear();
        DarkRow.clear();
        FlatRow.clear();
        ColumnSums.clear();
        PixelCapacity = 0;
        bufsize = 0;
    }
    FirstLine = bbild.FirstLine;
    MirroredFlag = bbild.MirroredFlag;
    Background = bbild.Background;
    Range = bbild.Range;
    ShowPositive = bbild.ShowPositive;
    ShowBackground = bbild.ShowBackground;
    ShowRange = bbild.ShowRange;
    FileInfo = bbild.FileInfo;
    GuideRefRA = bbild.GuideRefRA;
    GuideRefRow = bbild.GuideRefRow;
    NegativesNotedFor = bbild.NegativesNotedFor;
    BandFirst = bbild.BandFirst;
    // The band can claim no more pixels than the copied buffer has room for, and none when the
    // copy of the buffers failed.
    BandPixels = PixelCapacity > 0 ? std::min(bbild.BandPixels, PixelCapacity) : 0;
    FileIsOpen = 0;
}

void TBildN::CloseFile()
{
    FileHandle.Close();
    FileIsOpen = 0;
}

// Opens the image's file afresh, even if it was open already, and brings the data offset up to
// date before anybody computes a position from it. On any result but ReadOk the file is closed
// again, so callers have nothing to tidy up.
int TBildN::OpenFile()
{
    CloseFile();
    if (!FileHandle.Open(FileInfo.GetFileName(), kp::TFile::Mode::Read))
        return ReadNoFile;
    FileIsOpen = 1;
    // Another window may have rewritten the header since this one read it.
    if (FileInfo.RefreshDataOffset(FileHandle))
        return ReadOk;
    CloseFile();
    return ReadBadHeader;
}

// Makes room for at least Bildgr pixels. A buffer that is large enough is left as it is, with its
// contents; otherwise the old band is lost, even if the new allocation then fails. On failure the
// capacity and BandPixels are 0, so nothing is taken for a valid band.
bool TBildN::Speicherz(int64_t Bildgr)
{
    if (PixelCapacity >= Bildgr)
        return true;
    try {
        std::vector<uint16_t>().swap(Pixels);
        PixelCapacity = 0;
        if (Bildgr > ReserveLimit)
            throw std::bad_alloc();
        // The vector is made longer than the capacity that is recorded: for 1000000 pixels it
        // holds 1018000, while PixelCapacity becomes 1002500. A slightly larger band next time
        // then needs no new allocation.
        Pixels.resize(static_cast<size_t>(Bildgr + 18000));
        PixelCapacity = Bildgr + 2500;
    } catch (const std::exception&) { // bad_alloc, or a length no vector can have
        kp::ShowMessage(" Can not allocate memory in Speicherz(long int Bildgr), klassenN , save all, exit program ");
        std::vector<uint16_t>().swap(Pixels);
        PixelCapacity = 0;
        BandPixels = 0;
        return false;
    }
    return true;
}

// Sizes the four row buffers together for rows of ww pixels. bufsize stands for all of them: as
// long as it is at least 2 * ww, DarkRow, FlatRow and ColumnSums hold ww elements too. Growing
// clears their contents.
bool TBildN::GetMemBuf(int ww)
{
    if (int64_t(bufsize) >= 2 * int64_t(ww))
        return true;
    try {
        std::vector<uint8_t>().swap(RowBuffer);
        std::vector<uint16_t>().swap(DarkRow);
        std::vector<uint16_t>().swap(FlatRow);
        std::vector<uint64_t>().swap(ColumnSums);
        // Set to 0 before the new allocations, and back to its value only when all four have
        // succeeded, so that it never promises room that is not there.
        bufsize = 0;
        RowBuffer.assign(2 * static_cast<size_t>(ww), 0);
        DarkRow.assign(static_cast<size_t>(ww) + 1, 0);
        FlatRow.assign(static_cast<size_t>(ww) + 1, 0);
        ColumnSums.assign(static_cast<size_t>(ww) + 1, 0);
        bufsize = 2 * ww;
    } catch (const std::bad_alloc&) {
        kp::ShowMessage(" Can not allocate memory in klassenN in GetMemBuf(int ww) \n save all and exit program ");
        RowBuffer.clear();
        DarkRow.clear();
        FlatRow.clear();
        ColumnSums.clear();
        bufsize = 0;
        return false;
    }
    return true;
}

// Fills in width and height even when it returns false; the callers use them only after true. The
// width limit of 2^29 also keeps 2 * width * height within 64 bits for every int height.
bool TBildN::CheckGeometry(int& width, int& height) const
{
    width = FileInfo.GetWidth();
    height = FileInfo.GetHeight();
    // 2 x Width must stay an int: the row buffers are sized by it.
    if (width < 1 || height < 1 || width > (1 << 29) || FileInfo.HeaderSize < 0) {
        kp::ShowMessage(" The header of " + FileInfo.GetFileName() + " gives no valid image size (Width, Height) ");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Band reading

int TBildN::ReadPixels(int64_t first, int64_t count)
{
    // Whatever happens below, the band in memory is never the previous one.
    auto clearBand = [this](int64_t n) {
        // This can run before Speicherz has made room for the request, so the number of pixels to
        // clear is held to what the vector really has.
        const int64_t k = std::clamp<int64_t>(n, 0, static_cast<int64_t>(Pixels.size()));
        std::fill(Pixels.begin(), Pixels.begin() + k, uint16_t(0));
        BandPixels = 0;
    };
    first = std::max<int64_t>(first, 0);
    count = std::max<int64_t>(count, 0);
    BandFirst = first;
    BandPixels = 0;

    const int width = FileInfo.GetWidth();
    const int height = FileInfo.GetHeight();
    // The negated comparison on ImageBytes would also turn away a value that is not a number,
    // which a plain "less than 0" would let through.
    if (width < 1 || height < 1 || FileInfo.HeaderSize < 0 || !(FileInfo.ImageBytes >= 0)) {
        clearBand(count);
        return ReadBadHeader;
    }

    if (FileIsOpen == 0) {
        const int opened = OpenFile();
        if (opened != ReadOk) {
            clearBand(count);
            return opened;
        }
        // Taken from the header only when the file is opened here; a header value of 0 counts as
        // not given and is replaced by a usable default.
        const int bg = FileInfo.GetBackground();
        const int rg = FileInfo.GetRange();
        Background = bg == 0 ? 400 : bg;
        Range = rg == 0 ? 1000 : rg;
    }
    // Created only after the opening has succeeded. From here on each return closes the file, so
    // the next call opens it again and sees a header that was rewritten in the meantime.
    FileCloser closer{*this};
    const int64_t headerSize = FileInfo.HeaderSize;
    NoteNegativePixels();

    // The row buffers are left to the row-by-row operations that use them:
    // the band alone is what showing an image costs.
    if (!Speicherz(count))
        return ReadNoMemory;

    // The size is cut to a number that int64_t can hold before it is converted, since converting a
    // larger floating value would be undefined. Clearing the lowest bit then leaves whole 2-byte
    // pixels.
    const long double imageBytesLd = std::min<long double>(FileInfo.ImageBytes, 9.0e18L);
    const int64_t imageBytes = static_cast<int64_t>(imageBytesLd) & ~int64_t(1);
    int64_t bytes = 2 * count;
    int64_t offset = headerSize + 2 * first;
    // Take an image of 1000 pixels, 2000 bytes. A request for 1500 pixels reads all 1000 from the
    // start and leaves 500 zeros. A request for 200 from pixel 900 would end at byte 2200, so it
    // is cut to 200 bytes: 100 pixels and 100 zeros. A start behind the end leaves 0 bytes to
    // read.
    if (bytes > imageBytes) {
        // More than the image holds: the whole image, from its first pixel.
        bytes = imageBytes;
        offset = headerSize;
        BandFirst = 0;
    } else if (2 * first + bytes > imageBytes) {
        // Runs past the image's end: the pixels up to the end, 0 behind them.
        bytes = std::max<int64_t>(0, imageBytes - 2 * first);
    }

    int64_t got = bytes > 0 ? FileHandle.ReadAt(offset, Pixels.data(), static_cast<size_t>(bytes)) : 0;
    const bool failed = got < 0;
    // A failed read counts as nothing read, so that the whole band is zeroed below; an odd last
    // byte is half a pixel and is dropped.
    got = std::max<int64_t>(got, 0) & ~int64_t(1);
    // Zeros go in before the conversion, and FitsToHost then gets only the bytes that were read.
    // Converting the filler as well could shift it away from 0.
    std::fill(Pixels.begin() + got / 2, Pixels.begin() + count, uint16_t(0));
    FileInfo.FitsHeader->FitsToHost(Pixels.data(), got);
    BandPixels = got / 2;
    // A band cut at the image's end is no error, because bytes was reduced to match. ReadShort
    // means that the file itself ended too early; the pixels that did arrive stay usable and
    // BandPixels counts them.
    if (failed || got < bytes)
        return ReadShort;
    return ReadOk;
}

// Counts the pixels below 0 in the whole image and tells the user once per file name. It needs the
// open file: called with a closed one it returns without marking the name, so a later call can
// still count.
void TBildN::NoteNegativePixels()
{
    const std::string& name = FileInfo.GetFileName();
    if (!FileInfo.FitsHeader->SignedPixels() || NegativesNotedFor == name || !FileHandle.IsOpen())
        return;
    // Marked before the scan, so that a scan cut short by a read error is not repeated with every
    // band that is shown.
    NegativesNotedFor = name;
    const long double imageBytes = std::clamp<long double>(FileInfo.ImageBytes, 0, 9.0e18L);
    const int64_t end = FileInfo.HeaderSize + static_cast<int64_t>(imageBytes);
    std::vector<char> block(static_cast<size_t>(ChunkBytes));
    int64_t below = 0;
    for (int64_t at = FileInfo.HeaderSize; at < end;) {
        const int64_t want = std::min<int64_t>(static_cast<int64_t>(block.size()), end - at);
        // An odd byte count is rounded down, and the next read fetches the odd byte again as the
        // first half of its pixel. An error, an empty read or a single last byte all end as 0 or
        // less and stop the scan without a message.
        const int64_t got = FileHandle.ReadAt(at, block.data(), static_cast<size_t>(want)) & ~int64_t(1);
        if (got <= 0)
            break;
        below += TFitsFileInfo::CountNegative(block.data(), got);
        at += got;
    }
    if (below > 0)
        kp::ShowMessage(" " + kp::IntToStr(below) + " pixels of " + name +
                        " are below 0 (signed 16-bit FITS data) and are taken as 0 ");
}

std::string TBildN::ReadFailureText(int status) const
{
    const std::string& name = FileInfo.GetFileName();
    switch (status) {
    case ReadOk:
        return "";
    case ReadNoFile:
        return kp::OpenFailureText(name, " Can not open the image file " + name + " , the lines can not be shown ");
    case ReadShort:
        return " Error reading the image file " + name +
               " , the file is shorter than its header says: lines behind its end are shown black ";
    case ReadBadHeader:
        return " The header of " + name + " gives no valid image size, the lines can not be shown ";
    default:
        return " Not enough memory to read the lines of " + name + " ";
    }
}

// Writers call this after Commit has succeeded, so the LastWritten values describe a finished file
// and stay as they were when a writer fails.
void TBildN::RecordLastWritten(const TFileInfo& written)
{
    LastWrittenRA = written.GetRightAscension();
    LastWrittenFileName = written.GetFileName();
    LastWrittenDec = written.GetDeclination();
    LastWrittenDate = written.GetDate();
    LastWrittenTimeObs = written.GetTimeObs();
    LastWrittenIsFits = written.GetIsFits() ? 1 : 0;
    LastWrittenIsDrift = written.GetSecondsPerLine() > 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Parts and rectangles

namespace {

// What every writer checks before it touches a file: the source can be opened
// and holds the rows its header promises, and the target is not the source.
bool OpenSource(TBildN& image, int width, int height, const std::string& target, bool allowSame)
{
    // The name check comes first, before anything is opened. Only Correct passes allowSame, as it
    // may replace its own source; the other writers read from the source while the target is being
    // written.
    const std::string& source = image.FileInfo.GetFileName();
    if (!allowSame && kp::SameFile(target, source)) {
        kp::ShowMessage(SameFileMessage(target));
        return false;
    }
    const int opened = image.OpenFile();
    if (opened != TBildN::ReadOk) {
        kp::ShowMessage(OpenFailureMessage(opened, source));
        return false;
    }
    // Worked out after OpenFile because HeaderSize may just have been refreshed. With a header of
    // 2880 bytes and 1000 x 800 pixels the file must have at least 2880 + 1600000 = 1602880 bytes.
    // A longer file is accepted, as FITS data is padded at its end.
    const int64_t needed = image.FileInfo.HeaderSize + 2 * int64_t(width) * height;
    if (image.FileHandle.Size() < needed) {
        kp::ShowMessage(ShortFileMessage(source));
        return false;
    }
    image.NoteNegativePixels();
    return true;
}

} // namespace

// Writes the rows start to start + height - 1 in full width. Returns 0, or -1 after a message.
// Nothing is committed until all rows have been read, so a failure on the way ends without Commit.
int TBildN::WritePartOfImage(int start, int height, const std::string& FileName)
{
    CloseFile();
    int W, H;
    if (!CheckGeometry(W, H))
        return -1;
    // Added in 64 bits, since start + height could exceed an int and then pass the test as a
    // negative number.
    if (int64_t(H) < int64_t(start) + height) {
        kp::ShowMessage(kHeightMessage);
        return -1;
    }
    if (start < 0 || height < 1) {
        kp::ShowMessage(" Error in WritePartOfImage , the part holds no rows of the image ");
        return -1;
    }
    if (!GetMemBuf(W) || bufsize < 2 * W) {
        kp::ShowMessage(kBufSizeMessage);
        return -1;
    }
    FileCloser closer{*this};
    if (!OpenSource(*this, W, H, FileName, false))
        return -1;

    try {
        TFileInfo part(FileInfo);
        part.SetFileName(FileName);
        FileInfo.CopyPartFileInfo(start, start + height, &part);

        // Asked before the output object is created, so that Commit learns whether the name was in
        // use before this writer began.
        const bool existed = kp::FileExists(FileName);
        TDerivedFile out(FileName);
        if (!out.IsOpen() || out.WriteHeader(part) < 0) {
            kp::ShowMessage(out.FailureText(CannotWriteMessage(FileName)));
            return -1;
        }
        const PixelForms forms{*FileInfo.FitsHeader, part.GetIsFits() ? part.FitsHeader.get() : nullptr};
        const RowReader reader(FileHandle, FileInfo.HeaderSize, W);
        const int chunkRows = RowsPerChunk(W, height);
        std::vector<uint16_t> chunk(static_cast<size_t>(chunkRows) * W);
        // For 150 rows from row 100 with 64 rows per chunk, the reads start at rows 100, 164 and
        // 228 and take 64, 64 and 22 rows.
        for (int64_t row = start; row < int64_t(start) + height; row += chunkRows) {
            const int64_t n = std::min<int64_t>(chunkRows, int64_t(start) + height - row);
            const int64_t bytes = n * 2 * W;
            if (!reader.Read(row, n, chunk.data())) {
                kp::ShowMessage(ShortFileMessage(FileInfo.GetFileName()));
                return -1;
            }
            if (!forms.Raw()) {
                forms.ToHost(chunk.data(), bytes);
                forms.ToTarget(chunk.data(), bytes);
            }
            // A failed write only ends the loop here. The code relies on PadTo or Commit below to
            // refuse such a file and on FailureText to give the reason.
            if (!out.Append(chunk.data(), static_cast<size_t>(bytes)))
                break;
        }
        // FITS files consist of whole blocks, so the data is filled up before the commit; other
        // formats end with their last pixel. The order matters, because Commit finishes the file.
        if ((part.GetIsFits() && !out.PadTo(TFitsFileInfo::BlockSize)) || !out.Commit(existed)) {
            kp::ShowMessage(out.FailureText(CannotWriteMessage(FileName)));
            return -1;
        }
        RecordLastWritten(part);
    } catch (...) {
        return WriterStopped();
    }
    return 0;
}

// Writes the pixels inside Rect1, whose Right and Bottom are exclusive, as an image or, for a text
// name, as a table. The separator is asked for first, before any check. The corners may come in
// any order, and Rect1 is a copy, so the caller's rectangle is not changed by the swaps.
int TBildN::WritePartOfImageRect(TRect Rect1, const std::string& FileName)
{
    CloseFile();
    const bool text = IsTextTableName(FileName);
    char separator = ' ';
    if (text)
        separator = AskColumnSeparator();
    int W, H;
    if (!CheckGeometry(W, H))
        return -1;
    if (Rect1.Bottom < Rect1.Top)
        std::swap(Rect1.Bottom, Rect1.Top);
    // Columns are ordered too: a rectangle dragged from right to left would
    // otherwise be read from outside its rows.
    if (Rect1.Right < Rect1.Left)
        std::swap(Rect1.Right, Rect1.Left);
    if (H < Rect1.Bottom) {
        kp::ShowMessage(kHeightMessage);
        return -1;
    }
    if (Rect1.Left < 0 || Rect1.Top < 0 || Rect1.Right > W || Rect1.Right <= Rect1.Left || Rect1.Bottom <= Rect1.Top) {
        kp::ShowMessage(" Error in WritePartOfImageRect , the rectangle is empty or not inside the image ");
        return -1;
    }
    const int w = Rect1.Width();
    const int h = Rect1.Height();
    if (!GetMemBuf(W) || bufsize < 2 * W) {
        kp::ShowMessage(kBufSizeMessage);
        return -1;
    }
    FileCloser closer{*this};
    if (!OpenSource(*this, W, H, FileName, false))
        return -1;

    try {
        TFileInfo part(FileInfo);
        part.SourceFileName = FileInfo.GetFileName();
        part.SetFileName(FileName);
        FileInfo.CopyRectFileInfo(Rect1.Left, Rect1.Top, Rect1.Right, Rect1.Bottom, &part);
        part.MirroredFlag = MirroredFlag;
        // A text table is never reversed.
        const bool mirrored = MirroredFlag == 1 && !text;

        const bool existed = kp::FileExists(FileName);
        TDerivedFile out(FileName);
        // A text table holds nothing but its rows, so no header is written for it.
        if (!out.IsOpen() || (!text && out.WriteHeader(part) < 0)) {
            kp::ShowMessage(out.FailureText(CannotWriteMessage(FileName)));
            return -1;
        }
        const bool fitsTarget = !text && part.GetIsFits();
        // Text gets a null target like SBIG does: the table must show host values, not the shifted
        // numbers a FITS file stores.
        const PixelForms forms{*FileInfo.FitsHeader, fitsTarget ? part.FitsHeader.get() : nullptr};
        const RowReader reader(FileHandle, FileInfo.HeaderSize, W);
        // Counted with the full width W, not w, because whole source rows are read and the columns
        // are cut out of them afterwards.
        const int chunkRows = RowsPerChunk(W, h);
        std::vector<uint16_t> chunk(static_cast<size_t>(chunkRows) * W);
        std::vector<uint16_t> row(static_cast<size_t>(w));
        const int capacity = 8 * w + 3;
        std::vector<char> cells(text ? static_cast<size_t>(capacity) : 0);

        // Output row j comes from source row top + j, or bottom - 1 - j when
        // mirrored; blocks of source rows are read in the order they are needed.
        for (int j0 = 0; j0 < h && !out.Failed(); j0 += chunkRows) {
            const int n = std::min(chunkRows, h - j0);
            // Take rows 10 to 29 mirrored, with 8 rows per chunk. The blocks read are 22-29, 14-21
            // and 10-13, and within each block the last row is written first, so the output runs
            // from 29 down to 10 without a gap.
            const int64_t firstRow = mirrored ? int64_t(Rect1.Bottom) - j0 - n : int64_t(Rect1.Top) + j0;
            if (!reader.Read(firstRow, n, chunk.data())) {
                kp::ShowMessage(ShortFileMessage(FileInfo.GetFileName()));
                return -1;
            }
            for (int k = 0; k < n; ++k) {
                const int inChunk = mirrored ? n - 1 - k : k;
                const uint16_t* src = chunk.data() + static_cast<size_t>(inChunk) * W + Rect1.Left;
                // The columns are copied out before the conversion, so that only the w pixels that
                // are written get converted and the source block stays as it was read.
                std::memcpy(row.data(), src, 2 * static_cast<size_t>(w));
                if (!forms.Raw()) {
                    forms.ToHost(row.data(), 2 * int64_t(w));
                    forms.ToTarget(row.data(), 2 * int64_t(w));
                }
                if (text) {
                    int length = 0;
                    FormatTextRow(row.data(), cells.data(), w, length, w, capacity, separator);
                    out.Append(cells.data(), static_cast<size_t>(length));
                } else {
                    out.Append(row.data(), 2 * static_cast<size_t>(w));
                }
            }
        }
        if ((fitsTarget && !out.PadTo(TFitsFileInfo::BlockSize)) || !out.Commit(existed)) {
            kp::ShowMessage(out.FailureText(CannotWriteMessage(FileName)));
            return -1;
        }
        RecordLastWritten(part);
    } catch (...) {
        return WriterStopped();
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Text tables

char AskColumnSeparator()
{
    // "tab" is the default answer. "no" and an empty answer both give a space, so the values
    // remain apart through the padding alone.
    const std::string a =
        kp::dialogs().InputBox(" Column Separator for the textfile like:  \"tab\" ,\"no\", \";\" , \",\" ...",
                               "Fill in \"tab\" or \"no\" or a char like \";\", \",\" ... ", "tab");
    if (a == "tab" || a == "Tab" || a == "\"tab\"" || a == "\"Tab\"")
        return '\t';
    if (a == "no" || a == "\"no\"" || a == "No" || a.empty())
        return ' ';
    // Three characters that begin with a quote are taken as a quoted character: the answer ";"
    // typed with its quotes gives the semicolon. Anything else counts by its first character,
    // which exists because the empty answer has been dealt with above.
    if (a.size() == 3 && a[0] == '"')
        return a[1];
    return a[0];
}

// Writes one table row with 8 characters per pixel, then carriage return and line feed. If the
// pixel buffer or the character buffer is too small, length becomes 0 and nothing is written, so
// the caller appends nothing.
void FormatTextRow(const uint16_t* pixels, char* cells, int count, int& length, int bufferSize, int capacity,
                   char separator)
{
    if (bufferSize < count || int64_t(capacity) < 8 * int64_t(count) + 3) {
        length = 0;
        return;
    }
    char* p = cells;
    for (int i = 0; i < count; ++i) {
        char digits[8];
        const auto r = std::to_chars(digits, digits + sizeof digits, unsigned(pixels[i]));
        const int len = static_cast<int>(r.ptr - digits);
        // The number is set flush right in 7 places: 512 gives four spaces, the three digits and
        // the separator. The largest value, 65535, has 5 digits, so the count of spaces cannot
        // become negative.
        std::memset(p, ' ', static_cast<size_t>(7 - len));
        std::memcpy(p + 7 - len, digits, static_cast<size_t>(len));
        p[7] = separator;
        p += 8;
    }
    p[0] = '\r';
    p[1] = '\n';
    // The last value has its separator too, so two pixels make 2 * 8 + 2 = 18 characters. No
    // terminating zero is written; the length is what counts.
    length = 8 * count + 2;
}

// ---------------------------------------------------------------------------
// Dark and flat lines

namespace {

std::string RampMessage(int ramp, int height)
{
    return " The height of the ramping (" + kp::IntToStr(ramp) +
           ") must be at least 0 and less than the height of the image (" + kp::IntToStr(height) + ") ";
}

std::string LineWidthMessage(const char* which, int lineWidth, int width)
{
    return std::string(" The ") + which + " line in the memory has " + kp::IntToStr(lineWidth) +
           " columns, the image " + kp::IntToStr(width) + ": create or load a " + which + " line of this width first ";
}

} // namespace

int TBildN::CreateDarkLine(const std::string& FileName, TCalibrationLines& lines)
{
    return CreateLine(FileName, lines, LineKind::Dark);
}

int TBildN::CreateFlatLine(const std::string& FileName, TCalibrationLines& lines)
{
    return CreateLine(FileName, lines, LineKind::Flat);
}

// Averages each column over the rows from the ramp to the last one and saves the result as an
// image of one row. The line in memory is replaced after that, so a failure before the commit
// leaves the former line in use.
int TBildN::CreateLine(const std::string& FileName, TCalibrationLines& lines, LineKind kind)
{
    CloseFile();
    const std::string answer = kp::dialogs().InputBox(
        kind == LineKind::Dark ? " Create a dark line from a dark frame, input the height of the ramping "
                               : " Create a flat line from a flat frame, input the height of the ramping ",
        "Height of the ramping", "510");
    const int ramp = kp::StrToInt(answer);
    int W, H;
    if (!CheckGeometry(W, H))
        return -1;
    // Fewer rows than the ramp leave nothing to average.
    if (ramp < 0 || ramp >= H) {
        kp::ShowMessage(RampMessage(ramp, H));
        return -1;
    }
    if (!GetMemBuf(W) || bufsize < 2 * W) {
        kp::ShowMessage(kBufSizeMessage);
        return -1;
    }
    FileCloser closer{*this};
    if (!OpenSource(*this, W, H, FileName, false))
        return -1;

    try {
        TFileInfo lineHeader(FileInfo);
        lineHeader.SetFileName(FileName);
        FileInfo.CopyPartFileInfo(0, 1, &lineHeader);

        // The sums are a member that keeps the values of the previous line, so the first W must be
        // cleared. 64-bit sums cannot overflow here: even 2^31 rows of 65535 stay below 2^47.
        std::fill(ColumnSums.begin(), ColumnSums.begin() + W, uint64_t(0));
        // With 1000 rows and a ramp of 510, rows 510 to 999 are averaged, n = 490. The test above
        // guarantees at least 1, so the division below has no zero divisor.
        const int64_t n = int64_t(H) - ramp;
        const RowReader reader(FileHandle, FileInfo.HeaderSize, W);
        const int chunkRows = RowsPerChunk(W, n);
        std::vector<uint16_t> chunk(static_cast<size_t>(chunkRows) * W);
        for (int64_t row = ramp; row < H; row += chunkRows) {
            const int64_t rows = std::min<int64_t>(chunkRows, H - row);
            if (!reader.Read(row, rows, chunk.data())) {
                kp::ShowMessage(ShortFileMessage(FileInfo.GetFileName()));
                return -1;
            }
            FileInfo.FitsHeader->FitsToHost(chunk.data(), rows * 2 * W);
            for (int64_t r = 0; r < rows; ++r) {
                const uint16_t* p = chunk.data() + r * W;
                for (int c = 0; c < W; ++c)
                    ColumnSums[c] += p[c];
            }
        }
        std::vector<uint16_t> line(static_cast<size_t>(W));
        uint64_t total = 0;
        for (int c = 0; c < W; ++c) {
            // The division drops the fraction: a column sum of 49245 over 490 rows is 100.5 and is
            // stored as 100. The total adds the sums themselves, so the flat line's mean is formed
            // without that loss.
            line[c] = static_cast<uint16_t>(ColumnSums[c] / static_cast<uint64_t>(n));
            total += ColumnSums[c];
        }

        const bool existed = kp::FileExists(FileName);
        TDerivedFile out(FileName);
        if (!out.IsOpen() || out.WriteHeader(lineHeader) < 0) {
            kp::ShowMessage(out.FailureText(CannotWriteMessage(FileName)));
            return -1;
        }
        // HostToFits changes its buffer, and line is still needed in host values for the memory
        // below, so a copy is converted.
        std::vector<uint16_t> written(line);
        if (lineHeader.GetIsFits())
            lineHeader.FitsHeader->HostToFits(written.data(), 2 * int64_t(W));
        out.Append(written.data(), 2 * static_cast<size_t>(W));
        if ((lineHeader.GetIsFits() && !out.PadTo(TFitsFileInfo::BlockSize)) || !out.Commit(existed)) {
            kp::ShowMessage(out.FailureText(CannotWriteMessage(FileName)));
            return -1;
        }

        // The program's line changes only once its file is written.
        if (kind == LineKind::Dark) {
            std::copy(line.begin(), line.end(), DarkRow.begin());
            lines.GrowDarkLine(W);
            std::copy(line.begin(), line.end(), lines.DarkLine.begin());
            lines.DarkLineWidth = W;
        } else {
            std::copy(line.begin(), line.end(), FlatRow.begin());
            lines.GrowFlatLine(W);
            std::copy(line.begin(), line.end(), lines.FlatLine.begin());
            lines.FlatLineWidth = W;
            lines.FlatLineMean = static_cast<long double>(total) / (static_cast<long double>(n) * W);
        }
    } catch (...) {
        return WriterStopped();
    }
    return 0;
}

int TBildN::LoadDarkLine(TCalibrationLines& lines)
{
    return LoadLine(lines, LineKind::Dark);
}

int TBildN::LoadFlatLine(TCalibrationLines& lines)
{
    return LoadLine(lines, LineKind::Flat);
}

// Takes the first row of the open image as the new dark or flat line, whatever the image's height.
// That is why it does not go through OpenSource: only W pixels have to be there, not the whole
// image. FlatLineMean is not set here; Correct works it out when it needs it.
int TBildN::LoadLine(TCalibrationLines& lines, LineKind kind)
{
    CloseFile();
    int W, H;
    if (!CheckGeometry(W, H))
        return -1;
    if (!GetMemBuf(W) || bufsize < 2 * W) {
        kp::ShowMessage(kBufSizeMessage);
        return -1;
    }
    FileCloser closer{*this};
    const std::string& source = FileInfo.GetFileName();
    const int opened = OpenFile();
    if (opened != ReadOk) {
        kp::ShowMessage(OpenFailureMessage(opened, source));
        return -1;
    }
    try {
        // Read into a local buffer first, so that neither the program's line nor this image's row
        // is touched until the read has succeeded.
        std::vector<uint16_t> line(static_cast<size_t>(W));
        // A short file keeps the line the program had.
        if (!FileHandle.ReadExactAt(FileInfo.HeaderSize, line.data(), 2 * static_cast<size_t>(W))) {
            kp::ShowMessage(ShortFileMessage(source));
            return -1;
        }
        FileInfo.FitsHeader->FitsToHost(line.data(), 2 * int64_t(W));
        if (kind == LineKind::Dark) {
            std::copy(line.begin(), line.end(), DarkRow.begin());
            lines.GrowDarkLine(W);
            std::copy(line.begin(), line.end(), lines.DarkLine.begin());
            lines.DarkLineWidth = W;
        } else {
            std::copy(line.begin(), line.end(), FlatRow.begin());
            lines.GrowFlatLine(W);
            std::copy(line.begin(), line.end(), lines.FlatLine.begin());
            lines.FlatLineWidth = W;
        }
    } catch (const std::bad_alloc&) {
        kp::ShowMessage(NoMemoryMessage());
        return -1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Corrections

namespace {

} // namespace

int TBildN::DarkLineCorrect(const std::string& FileName, TCalibrationLines& lines, int ask)
{
    return Correct(FileName, lines, ask, 1, CorrectKind::Dark);
}

int TBildN::FlatLineCorrect(const std::string& FileName, TCalibrationLines& lines, int ask)
{
    return Correct(FileName, lines, ask, 1, CorrectKind::Flat);
}

int TBildN::DarkFlatLineCorrect(const std::string& FileName, TCalibrationLines& lines, int ask, int writeHeader)
{
    return Correct(FileName, lines, ask, writeHeader, CorrectKind::DarkFlat);
}

// Shared by the three corrections. It reads the image, subtracts the dark line, applies the flat
// line or does both in the rows behind the ramp, and writes the result under FileName, which may
// be the image's own name. writeHeader matters only for DarkFlatLineCorrect, since the other two
// pass 1.
int TBildN::Correct(const std::string& FileName, TCalibrationLines& lines, int ask, int writeHeader, CorrectKind kind)
{
    CloseFile();
    // The header's ramp height applies unless the user is asked, and it is the suggested answer
    // then. Row 0 stays uncorrected with a height of 0; a negative height leaves no row out.
    int ramp = FileInfo.GetRampStart();
    if (ask == 1) {
        const std::string answer = kp::dialogs().InputBox(
            kind == CorrectKind::Dark
                ? " Get a dark line corrected image form the current image and a dark  line in the memory , "
                  "ramping will not be corrected "
                : " Get a flat line corrected image form the current image and a flat  line in the memory , "
                  "ramping will not be corrected ",
            "Height of the ramping", kp::IntToStr(ramp));
        ramp = kp::StrToInt(answer);
    }
    int W, H;
    if (!CheckGeometry(W, H))
        return -1;
    // Rows up to the ramp stay as they are; a ramp past the last row would
    // copy the image unchanged as if it had been corrected.
    if (ramp >= H) {
        kp::ShowMessage(" The height of the ramping (" + kp::IntToStr(ramp) +
                        ") must be less than the height of the image (" + kp::IntToStr(H) + ") ");
        return -1;
    }
    const bool useDark = kind != CorrectKind::Flat;
    const bool useFlat = kind != CorrectKind::Dark;
    // A line wider than the image is accepted and its first W columns are used; a narrower one
    // would be read past its valid values. The second test covers the vector itself, as the width
    // is a separate field.
    if (useDark && (lines.DarkLineWidth < W || int64_t(lines.DarkLine.size()) < W)) {
        kp::ShowMessage(LineWidthMessage("dark", lines.DarkLineWidth, W));
        return -1;
    }
    if (useFlat && (lines.FlatLineWidth < W || int64_t(lines.FlatLine.size()) < W)) {
        kp::ShowMessage(LineWidthMessage("flat", lines.FlatLineWidth, W));
        return -1;
    }
    // Formed anew over just the columns in use, since the line may be wider than the image or may
    // have come from LoadLine, which sets no mean. With a line of 3000 columns and an image of
    // 2000, columns 0 to 1999 count.
    if (useFlat) {
        long double sum = 0;
        for (int c = 0; c < W; ++c)
            sum += lines.FlatLine[c];
        lines.FlatLineMean = sum / W;
    }
    if (!GetMemBuf(W) || bufsize < 2 * W) {
        kp::ShowMessage(kBufSizeMessage);
        return -1;
    }
    FileCloser closer{*this};
    // The image's own file is corrected in place through kp::TAtomicFile: an
    // ordinary file (or the one a symbolic link names) is replaced by rename,
    // so a failure leaves it whole; a file with several names gets the
    // finished copy written in after its room is reserved, and a failure
    // midway leaves the whole copy in the temporary file the message names.
    const bool inPlace = kp::SameFile(FileName, FileInfo.GetFileName());
    if (!OpenSource(*this, W, H, FileName, true))
        return -1;

    try {
        TFileInfo corrected(FileInfo);
        corrected.SetFileName(FileName);
        FileInfo.CopyPartFileInfo(0, H, &corrected);

        const bool existed = kp::FileExists(FileName);
        TDerivedFile out(FileName);
        if (!out.IsOpen()) {
            kp::ShowMessage(out.FailureText(CannotWriteMessage(FileName)));
            return -1;
        }
        // Without a new header the target starts with the source's header
        // bytes, unless their scaling cards would make other readers see other
        // values than the corrected ones.
        const bool keepHeader = writeHeader != 1 && corrected.GetIsFits() == FileInfo.GetIsFits() &&
                                (!FileInfo.GetIsFits() || FileInfo.FitsHeader->StandardScaling());
        int64_t dataOffset;
        if (keepHeader) {
            std::vector<char> header(static_cast<size_t>(FileInfo.HeaderSize));
            if (!FileHandle.ReadExactAt(0, header.data(), header.size())) {
                kp::ShowMessage(ShortFileMessage(FileInfo.GetFileName()));
                return -1;
            }
            out.Append(header.data(), header.size());
            dataOffset = FileInfo.HeaderSize;
        } else {
            dataOffset = out.WriteHeader(corrected);
            if (dataOffset < 0) {
                kp::ShowMessage(out.FailureText(CannotWriteMessage(FileName)));
                return -1;
            }
        }
        const bool fitsTarget = corrected.GetIsFits();
        // With a kept header the pixels must be stored in the form which that header describes, so
        // the source's own form serves as the target; a new header brings its own.
        const TFitsFileInfo& targetForm = keepHeader ? *FileInfo.FitsHeader : *corrected.FitsHeader;
        const PixelForms forms{*FileInfo.FitsHeader, fitsTarget ? &targetForm : nullptr};

        std::unique_ptr<TFlatFactors> flat;
        if (useFlat)
            flat = std::make_unique<TFlatFactors>(lines.FlatLine.data(), W, lines.FlatLineMean);
        // CorrectRow gets a null pointer for a step that this kind of correction leaves out.
        const uint16_t* dark = useDark ? lines.DarkLine.data() : nullptr;

        // Reading ahead and writing behind run beside the correction.
        const int chunkRows = RowsPerChunk(W, H);
        const auto correctChunk = [&](int64_t k, uint16_t* buffer, int64_t bytes) {
            forms.ToHost(buffer, bytes);
            // With 64 rows per chunk, chunk 7 covers rows 448 to 511. For a ramp of 510 its first
            // 63 rows are skipped and only row 511 is corrected. The number of rows comes from
            // bytes because the last chunk may be shorter.
            const int64_t row = k * chunkRows;
            const int64_t n = bytes / (2 * int64_t(W));
            for (int64_t r = 0; r < n; ++r) {
                // Rows up to and with the ramp stay as they were.
                if (row + r <= ramp)
                    continue;
                // Dark before flat: the flat divides what the dark left.
                CorrectRow(buffer + r * W, dark, flat.get(), W);
            }
            forms.ToTarget(buffer, bytes);
        };
        const TRowPipeline::Result streamed = StreamInto(FileHandle, FileInfo.HeaderSize, int64_t(H) * 2 * W,
                                                         static_cast<size_t>(chunkRows) * 2 * W, correctChunk, out);
        if (streamed == TRowPipeline::ReadFailed) {
            kp::ShowMessage(ShortFileMessage(FileInfo.GetFileName()));
            return -1;
        }
        if (streamed == TRowPipeline::NoMemory) {
            kp::ShowMessage(NoMemoryMessage());
            return -1;
        }
        if ((fitsTarget && !out.PadTo(TFitsFileInfo::BlockSize)) || !out.Commit(existed)) {
            kp::ShowMessage(out.FailureText(CannotWriteMessage(FileName)));
            return -1;
        }
        // FileInfo still describes the file that was just replaced. Its own offset and the one in
        // its FitsHeader are set together so that they agree.
        if (inPlace) {
            // The rows now start where the header just written ends.
            FileInfo.HeaderSize = static_cast<int>(dataOffset);
            if (FileInfo.GetIsFits())
                FileInfo.FitsHeader->HeaderSize = static_cast<int>(dataOffset);
        }
    } catch (...) {
        return WriterStopped();
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Threefold enlargement

namespace {

// The weights as the decimals read into doubles, then used in long double.
constexpr long double K18 = 0.18084;
constexpr long double K22 = 0.22874;
constexpr long double K36 = 0.36168;
constexpr long double K66 = 0.666666666667;
constexpr long double K33 = 0.3333333333;

// Cuts the fraction off without rounding: 208.504 becomes 208. No clamp is needed, because the
// corner weights add up to 1 (0.18084 + 2 * 0.22874 + 0.36168) and the edge weights to just under
// 1, so a result stays within 16 bits.
inline uint16_t Trunc16(long double v)
{
    return static_cast<uint16_t>(static_cast<uint32_t>(v));
}

// The three new rows of source row M, between U (above) and L (below).
void EnlargeRow(const uint16_t* U, const uint16_t* M, const uint16_t* L, int width, uint16_t* top, uint16_t* middle,
                uint16_t* bottom)
{
    // Each pixel becomes a 3 x 3 cell. The centre keeps its value, the edge cells mix in the one
    // neighbour they face, and the corner cells mix in two neighbours and the diagonal one. With m
    // = 400 and all neighbours 100, a corner is 0.63832 * 100 + 0.36168 * 400 = 208.504, stored as
    // 208.
    for (int c = 0; c < width; ++c) {
        // At the left and right border the pixel's own column stands in for the missing neighbour,
        // so no index leaves the row; an image one pixel wide works as well.
        const int cl = c > 0 ? c - 1 : c;
        const int cr = c < width - 1 ? c + 1 : c;
        const long double u = U[c], ul = U[cl], ur = U[cr];
        const long double m = M[c], ml = M[cl], mr = M[cr];
        const long double l = L[c], ll = L[cl], lr = L[cr];
        top[3 * c] = Trunc16(K18 * ul + K22 * u + K22 * ml + K36 * m);
        top[3 * c + 1] = Trunc16(K66 * m + K33 * u);
        top[3 * c + 2] = Trunc16(K18 * ur + K22 * u + K22 * mr + K36 * m);
        middle[3 * c] = c == 0 ? M[0] : Trunc16(K33 * ml + K66 * m);
        middle[3 * c + 1] = M[c];
        middle[3 * c + 2] = Trunc16(K33 * mr + K66 * m);
        bottom[3 * c] = Trunc16(K18 * ll + K22 * l + K22 * ml + K36 * m);
        bottom[3 * c + 1] = Trunc16(K66 * m + K33 * l);
        bottom[3 * c + 2] = Trunc16(K18 * lr + K22 * l + K22 * mr + K36 * m);
    }
}

} // namespace

int TBildN::Enlarge3times(const std::string& FileName)
{
    CloseFile();
    int W, H;
    if (!CheckGeometry(W, H))
        return -1;
    // These limits make sure that the enlarged image still has a size CheckGeometry accepts and a
    // height that fits an int.
    if (int64_t(W) * 3 > (1 << 29) || int64_t(H) * 3 > INT32_MAX) {
        kp::ShowMessage(" The image is too large to be enlarged three times ");
        return -1;
    }
    if (!GetMemBuf(W) || bufsize < 2 * W) {
        kp::ShowMessage(kBufSizeMessage);
        return -1;
    }
    FileCloser closer{*this};
    if (!OpenSource(*this, W, H, FileName, false))
        return -1;

    // The four row pointers are members but point into vectors that are local to the try block.
    // This guard sets them to null however the method ends, so that none is left pointing to freed
    // memory.
    struct RowPointers {
        TBildN& b;
        ~RowPointers() { b.ReadRow = b.MiddleRow = b.UpperRow = b.EnlargedRow = nullptr; }
    } pointers{*this};

    try {
        TFileInfo big(FileInfo);
        big.SetFileName(FileName);
        FileInfo.CopyPartFileInfo(0, H, &big);
        DropForeignWcs(big.FitsHeader->KeyValues);
        // Three new rows share the time of one old row, and three new pixels the size of one old
        // pixel, so the scale entries are divided by 3 while width and height are multiplied.
        big.SetHeight(3 * H);
        big.SetWidth(3 * W);
        big.SetSecondsPerLine(FileInfo.GetSecondsPerLine() * (1.0 / 3.0));
        big.SetXPixelSize(FileInfo.GetXPixelSize() / 3.0);
        big.SetYPixelSize(FileInfo.GetYPixelSize() / 3.0);

        const bool existed = kp::FileExists(FileName);
        TDerivedFile out(FileName);
        if (!out.IsOpen() || out.WriteHeader(big) < 0) {
            kp::ShowMessage(out.FailureText(CannotWriteMessage(FileName)));
            return -1;
        }
        const bool fitsTarget = big.GetIsFits();

        // Three source rows (above, this, below) and three new rows.
        std::vector<uint16_t> rows(3 * static_cast<size_t>(W));
        std::vector<uint16_t> zeros(static_cast<size_t>(W), 0);
        std::vector<uint16_t> enlarged(9 * static_cast<size_t>(W));
        // The first row has no row above it and gets zeros instead. They have a buffer of their
        // own, which is only read and drops out after the first turn.
        UpperRow = zeros.data();
        MiddleRow = rows.data();
        ReadRow = rows.data() + W;
        uint16_t* spare = rows.data() + 2 * static_cast<size_t>(W);
        EnlargedRow = enlarged.data();
        const RowReader reader(FileHandle, FileInfo.HeaderSize, W);
        auto readRow = [&](int64_t r, uint16_t* dest) {
            if (!reader.Read(r, 1, dest))
                return false;
            FileInfo.FitsHeader->FitsToHost(dest, 2 * int64_t(W));
            return true;
        };
        if (!readRow(0, MiddleRow)) {
            kp::ShowMessage(ShortFileMessage(FileInfo.GetFileName()));
            return -1;
        }
        for (int64_t r = 0; r < H && !out.Failed(); ++r) {
            // The row below the last row is that row itself.
            if (r + 1 < H) {
                if (!readRow(r + 1, ReadRow)) {
                    kp::ShowMessage(ShortFileMessage(FileInfo.GetFileName()));
                    return -1;
                }
            } else {
                std::copy(MiddleRow, MiddleRow + W, ReadRow);
            }
            EnlargeRow(UpperRow, MiddleRow, ReadRow, W, EnlargedRow, EnlargedRow + 3 * size_t(W),
                       EnlargedRow + 6 * size_t(W));
            // The three new rows lie one behind the other, 9 * W pixels or 18 * W bytes, so one
            // call converts them and one writes them. EnlargeRow has read only the source rows,
            // which stay in host values for the next turn.
            if (fitsTarget)
                big.FitsHeader->HostToFits(EnlargedRow, 18 * int64_t(W));
            out.Append(EnlargedRow, 18 * static_cast<size_t>(W));
            // Rotate: this row becomes the row above, the row below this row.
            uint16_t* oldUpper = UpperRow == zeros.data() ? spare : UpperRow;
            UpperRow = MiddleRow;
            MiddleRow = ReadRow;
            ReadRow = oldUpper;
        }
        if ((fitsTarget && !out.PadTo(TFitsFileInfo::BlockSize)) || !out.Commit(existed)) {
            kp::ShowMessage(out.FailureText(CannotWriteMessage(FileName)));
            return -1;
        }
    } catch (...) {
        return WriterStopped();
    }
    return 0;
}
