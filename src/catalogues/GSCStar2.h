// The in-memory region-file reader: see GSCStar.h for the row layout and the
// behaviour on bad input. The whole file is held (files of more than 16 MiB,
// which no region reaches, are cut there after a message).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class GSCStar2 {
public:
    // 1 loaded, -1 file missing (then nothing is held).
    int LoadFile(const std::string& folder, int region);
    // 1 with the fields filled, -1 otherwise.
    int ReadStar(int n);

    std::string FileName;
    int LoadedRegion = 0;
    int UseAct = 0; // 1 reads NNNN.gsa instead of NNNN.GSC
    int Region = 0;
    int Number = 0;
    long double Ra = 0, Dec = 0; // degrees
    long double PosError = 0;    // arc seconds
    long double Mag = 0;
    long double MagError = 0;
    int Band = 0;
    int Class = 0;
    char Plate[5] = {0, 0, 0, 0, 0};
    char Multiple = 0;

    std::vector<char> FileBuffer;
    int Loaded = 0;
    int64_t DataLength = 0;
    int64_t LastOffset = 0;
    int LastNumber = -2;

    static constexpr int64_t MaxFileSize = 16 << 20;
};
