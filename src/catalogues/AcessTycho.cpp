/*
 * Finds one star's record in the packed block of a GSC region. Once the drive is set, CheckExtFile
 * fixes the record mode, LoadZone reads the region's block into ZoneBuffer, and FindStar walks it
 * from the start, with UnpackRecord both decoding a record and giving the length to step by.
 * LoadedZone ties the steps together: while it is 0, FindStar finds nothing.
 */
#include "catalogues/AcessTycho.h"

#include "catalogues/CatalogueBytes.h"
#include "catalogues/SearchGSC_ASC_Files.h"
#include "platform/File.h"
#include "platform/Paths.h"

#include <cstring>

namespace {

std::string DiscFile(const std::string& drive, const std::string& name)
{
    std::string d = kp::NormalizeSeparators(drive);
    if (d.empty() || d.back() != '/')
        d += '/';
    return kp::FindFileCaseInsensitive(d + "hipp/" + name);
}

} // namespace

TAcessTycho::TAcessTycho() : ZoneBuffer(10000), BufferCapacity(10000) {}

// Only whether the file opens counts; nothing is read from it. The mode has to match the disc
// before FindStar runs: mode 1 takes 12 more bytes after the flag and four numbers instead of two,
// so a wrong mode loses the record boundaries.
int TAcessTycho::CheckExtFile()
{
    kp::TFile f;
    const std::string path = DiscFile(DriveLetter, "tyc_ext.dat");
    if (!path.empty() && f.Open(path, kp::TFile::Mode::Read)) {
        RecordMode = 0;
        return 0;
    }
    RecordMode = 1;
    return 1;
}

int TAcessTycho::LoadZone(int region)
{
    RequestedZone = region;
    // Cleared first, so that every early return leaves no block to search, even when the buffer
    // was already partly overwritten.
    LoadedZone = 0;
    BlockLength = 0;
    kp::TFile f;
    const std::string path = DiscFile(DriveLetter, "lg_tycho.lmp");
    if (path.empty() || !f.Open(path, kp::TFile::Mode::Read) || region < 1)
        return 0;
    // One read takes two neighbouring offsets: for region 3, bytes 8 to 15, which are entries 2
    // and 3, the start and end of its block.
    unsigned char table[8];
    if (!f.ReadExactAt(4 * (static_cast<int64_t>(region) - 1), table, sizeof table))
        return 0;
    BlockStart = kc::LeI32(table);
    BlockEnd = kc::LeI32(table + 4);
    const int64_t length = static_cast<int64_t>(BlockEnd) - BlockStart;
    if (length < 0 || length > 1000000 || BlockStart < 0 || BlockEnd > f.Size())
        return 0;
    // The buffer only grows, so behind a shorter block it still holds bytes of an older one;
    // BlockLength marks where valid data ends.
    if (length > BufferCapacity) {
        ZoneBuffer.assign(static_cast<size_t>(length), 0);
        BufferCapacity = static_cast<int>(length);
    }
    if (!f.ReadExactAt(BlockStart, ZoneBuffer.data(), static_cast<size_t>(length)))
        return 0;
    BlockLength = static_cast<int>(length);
    LoadedZone = region;
    return 1;
}

int TAcessTycho::FindStar(int star, unsigned char* record)
{
    WantedStar = star;
    if (LoadedZone == 0)
        return 0;
    int offset = 0;
    while (offset < BlockLength) {
        const int length =
            UnpackRecord(ZoneBuffer.data() + offset, static_cast<size_t>(BlockLength - offset), record, RecordMode);
        if (length == 0)
            break; // damaged: the block's last record runs past its end
        if (kc::LeI16(record + 2) == star && kc::LeI16(record) == LoadedZone && PositionFitsRegion(record))
            return 1;
        offset += length;
    }
    // A miss hands back a zeroed record, not the last one unpacked.
    std::memset(record, 0, RecordSize);
    return 0;
}

// The optional parts carry no offsets, so they must be consumed in exactly this order. A success
// returns at least 17 bytes, which keeps FindStar's loop moving forward.
int TAcessTycho::UnpackRecord(const unsigned char* packed, size_t available, unsigned char* u, int mode)
{
    std::memset(u, 0, RecordSize);
    size_t pos = 0;
    const auto have = [&](size_t n) { return available >= pos && available - pos >= n; };
    const auto copy = [&](int to, size_t n) {
        std::memcpy(u + to, packed + pos, n);
        pos += n;
    };
    if (!have(15))
        return 0;
    copy(0, 14);
    const unsigned char flag = packed[pos++];
    if (mode == 1) {
        if (!have(12))
            return 0;
        for (int to : {68, 70, 76, 78, 80, 82})
            copy(to, 2);
    }
    const struct {
        unsigned char bit;
        int to;
    } early[] = {{0x01, 41}, {0x02, 16}, {0x04, 20}};
    for (const auto& e : early) {
        if (flag & e.bit) {
            if (!have(3))
                return 0;
            copy(e.to, 3);
        }
    }
    // Byte 22 may just have been filled by flag bit 0x04, so this test has to follow the early
    // fields. The mask then strips the marker bit, leaving a 20-bit Hipparcos number.
    if ((flag & 0x80) || (u[22] & 0x80)) {
        const void* end = std::memchr(packed + pos, 0, available - pos);
        if (!end)
            return 0;
        const size_t len = static_cast<size_t>(static_cast<const unsigned char*>(end) - (packed + pos));
        // Bytes 51-83 hold the text and its terminator.
        std::memcpy(u + 51, packed + pos, len < 32 ? len : 32);
        pos += len + 1;
        kc::PutLeU32(u + 20, kc::LeU32(u + 20) & 0xFFFFFu);
    }
    const bool hipparcos = kc::LeU32(u + 20) != 0;
    const int numbers = mode == 0 ? 2 : 4;
    for (int i = 0; i < numbers; ++i) {
        int64_t v;
        if (hipparcos) {
            if (!have(2))
                return 0;
            v = kc::LeI16(packed + pos);
            pos += 2;
            if (v == 0x7FFF) {
                if (!have(4))
                    return 0;
                v = kc::LeI32(packed + pos);
                pos += 4;
            }
        } else {
            if (!have(1))
                return 0;
            // A byte of 5 is the value itself, 127 announces an int16, and -127 or -128 an int32.
            // The first two numbers are then scaled, so 5 is stored as 500; the Hipparcos form
            // above is stored unscaled.
            const int c = static_cast<signed char>(packed[pos++]);
            if (c > -127 && c < 127) {
                v = c;
            } else if (c == 127) {
                if (!have(2))
                    return 0;
                v = kc::LeI16(packed + pos);
                pos += 2;
            } else {
                if (!have(4))
                    return 0;
                v = kc::LeI32(packed + pos);
                pos += 4;
            }
            if (i < 2)
                v *= 100;
        }
        if (i < 2)
            kc::PutLeU32(u + 32 + 4 * i, static_cast<uint32_t>(v));
        else
            kc::PutLeU16(u + 72 + 2 * (i - 2), static_cast<uint16_t>(v));
    }
    if (flag & 0x08) {
        if (!have(3))
            return 0;
        copy(24, 3);
    }
    if (flag & 0x10) {
        if (!have(6))
            return 0;
        copy(66, 2);
        for (int to : {40, 46, 47, 45})
            copy(to, 1);
    }
    if (flag & 0x20) {
        if (!have(3))
            return 0;
        copy(28, 3);
    }
    if (flag & 0x40) {
        if (!have(1))
            return 0;
        // The low seven bits are the value; the top bit says that one more byte follows.
        const unsigned char b = packed[pos++];
        u[48] = b & 0x7F;
        if (b & 0x80) {
            if (!have(1))
                return 0;
            copy(49, 1);
        }
    }
    return static_cast<int>(pos);
}

bool TAcessTycho::PositionFitsRegion(const unsigned char* record)
{
    const std::string zone = TSearchGSC_ASC_Files::ZoneDirectory(kc::LeI16(record));
    if (kc::LeI16(record) < 1 || zone.size() != 5)
        return false;
    if (kc::LeU32(record + 8) >= 3600000000u)
        return false;
    // N0730 is the band from +7.5 to +15 degrees, S0730 the one from -7.5 to -15.
    const double edge = (zone[1] - '0') * 10 + (zone[2] - '0') + ((zone[3] - '0') * 10 + (zone[4] - '0')) / 60.0;
    const double low = zone[0] == 'N' ? edge : -edge - 7.5;
    // A stored 1000000000 gives 100 - 90 = +10 degrees, which fits N0730 (7.4 to 15.1 with the
    // margin). For S0730 the edge is 7.5 and low is -15.
    const double dec = kc::LeU32(record + 12) * 1e-7 - 90;
    constexpr double margin = 0.1;
    return dec >= low - margin && dec <= low + 7.5 + margin;
}
