// The Tycho and Hipparcos stars of the Guide disc, block by GSC region.
//
// hipp/lg_tycho.lmp under the disc's folder: a table of little-endian int32
// offsets (entry k at byte 4k); region n's block runs from entry n-1 to entry n
// and holds packed records of varying length. hipp/tyc_ext.dat, when present,
// selects record mode 0 (else 1). A record unpacks into 84 bytes:
//   0-1 region, 2-3 star number, 4-5 magnitude (0.01), 8-11 RA (1e-7 deg),
//   12-15 Dec + 90 (1e-7 deg), 20-23 Hipparcos number (0 none).
// Only packed bytes 0-13 reach bytes 0-13, so bytes 14-15 stay 0 and the
// declination carries 16 bits: a decoded position can only be right within
// 0.0066 deg of the south pole. FindStar therefore passes on a record only when
// its position lies inside its region's declination zone and below RA 360 deg;
// any other match is skipped, and the caller keeps the GSC values.
// Bad input (nothing outside a block is ever read):
//  1) a region outside the offset table, offsets outside the file, a negative
//     block or one over 1,000,000 bytes: LoadZone gives 0;
//  2) a record that would run past the block's end: the search ends, not found;
//  3) a text longer than the record's bytes 51-83 is cut to fit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TAcessTycho {
public:
    static constexpr int RecordSize = 84;

    TAcessTycho();

    // The disc: a folder (mount point).
    void SetDrive(const std::string& drive) { DriveLetter = drive; }
    int CheckExtFile();
    int LoadZone(int region);
    int FindStar(int star, unsigned char* record);
    // Bytes taken from packed (at most available), or 0 when the record would
    // need more than available.
    static int UnpackRecord(const unsigned char* packed, size_t available, unsigned char* unpacked, int mode);
    // RA below 360 deg and Dec inside the declination zone of the record's region.
    static bool PositionFitsRegion(const unsigned char* record);

    int RecordMode = 1;
    std::vector<unsigned char> ZoneBuffer;
    int BufferCapacity = 0;
    int BlockLength = 0;
    int RequestedZone = 0;
    int WantedStar = 0;
    int32_t BlockStart = 0, BlockEnd = 0;
    int LoadedZone = 0;
    std::string DriveLetter = "/media/cdrom";
};
