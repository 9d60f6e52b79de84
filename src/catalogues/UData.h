// The USNO-A reader: the stars of a sky window from the zone files.
//
// ZoneNNNN.cat: records of three big-endian int32 (RA in 0.01", south polar
// distance in 0.01", magnitude word), sorted by RA. ZoneNNNN.acc: one text line
// per quarter hour of RA; characters 6-17 hold the number (from 1) of its first
// record. NNNN = 75 * trunc((Dec + 90) / 7.5).
// RA in hours, Dec in degrees. A window whose RA min is above its RA max crosses
// 0 h and is read as [min, 24 h) and [0 h, max].
// Bad input:
//  1) a .cat whose size is no multiple of 12: the partial record is ignored;
//  2) a missing, short or unreadable .acc: the zone is read from its start;
//  3) a read error inside a zone: a message, the zone ends there;
//  4) more accepted stars than the array holds: a message once, the stars read
//     so far are kept and the read ends.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/StringList.h"

struct USNOStar {
    int32_t Ra = 0;  // 0.01 arc second
    int32_t Spd = 0; // south polar distance, 0.01 arc second
    int32_t Mag = 0; // magnitude word

    double RaHours() const { return Ra / 5400000.0; }
    double DecDegrees() const { return Spd / 360000.0 - 90; }
    double MagBlue() const { return static_cast<double>((Abs() % 1000000) / 1000) * 0.1; }
    double MagRed() const { return static_cast<double>(Abs() % 1000) * 0.1; }
    double MagMean() const { return (MagBlue() + MagRed()) * 0.5; }
    bool IsFlagged() const { return Abs() / 1000000000 != 0; }

private:
    int64_t Abs() const { return Mag < 0 ? -static_cast<int64_t>(Mag) : Mag; }
};

class TUData {
public:
    TUData();

    int AllocateStars(int n);
    void SetFilterValues(bool on, double raMin, double raMax, double decMin, double decMax, double dropFlagged,
                         double meanMin, double meanMax, double blueMin, double blueMax, double redMin, double redMax);
    void SetFilterToDefault();
    void SetFilter(bool on, double raMin, double raMax, double decMin, double decMax, double dropFlagged,
                   double meanMin, double meanMax);
    // 1 finished, -1 the user gave up at a disc question (the stars read stay).
    int ReadStars();
    int GetCount() const { return Count; }

    static int ZoneOfDec(double dec);
    static int CdOfZone(double dec);
    int SetZoneFileNames(double dec);
    void ListZones(double decMin, double decMax);
    // The number of the first record of RA's quarter hour; 1 when the .acc
    // cannot tell.
    int FirstRecordOfRa(double raHours);
    // 1 done, 0 the array is full, -1 the .cat cannot be opened.
    int ReadZone();
    // 1 take, 0 skip, -1 nothing further in this zone can match.
    int FilterStar(const USNOStar& star) const;

    std::string CatFileName, AccFileName;
    struct ZoneSlot {
        std::string CatName, AccName;
        int Zone = 0, Cd = 0;
    };
    ZoneSlot Zones[24];
    int ZoneCount = 0;
    kp::TStringList AccLines;
    std::vector<std::string> Drives; // folders (mount points or copies of the discs)
    int UseAccIndex = 0;

    std::vector<USNOStar> Stars;
    int Count = 0;
    int64_t Examined = 0;
    int BlockSize = 1000;
    int Capacity = 0;

    bool FilterOn = false;
    double RaMin = 0, RaMax = 0, DecMin = 0, DecMax = 0;
    double BlueMin = 0, BlueMax = 0, RedMin = 0, RedMax = 0, MeanMin = 0, MeanMax = 0;
    bool DropFlagged = false;

private:
    std::vector<unsigned char> BlockBuffer;
    // The RA window of the pass being read (the whole window unless it crosses 0 h).
    double PassRaMin = 0, PassRaMax = 0;
    bool FullReported = false;
};
