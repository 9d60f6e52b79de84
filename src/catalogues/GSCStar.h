// Region-file readers. GSCStar reads one star straight from the file (and the
// file's row count); GSCStar2 holds a whole region file and hands out its stars
// in increasing number order.
//
// Both return the first row whose number is n or more; rows may repeat a number
// (one star on several plates). When the first row's number is 0 every number of
// that file is read one higher.
// Bad input:
//  1) missing file, n below 1, no NAXIS2 card: -1, no message;
//  2) a short last row and rows past the end of the file are never returned;
//  3) a field that is no number reads as its longest numeric prefix (blank: 0).
#pragma once
#include <string>

class GSCStar {
public:
    // 1 with the fields filled, -1 otherwise.
    int ReadStar(const std::string& folder, int region, int n);
    // The NAXIS2 row count, -1 when the file or the card is missing.
    int ReadNumberOfStars(const std::string& folder, int region);

    int UseAct = 0; // 1 reads NNNN.gsa instead of NNNN.GSC
    int Region = 0;
    int Number = 0;
    long double Ra = 0, Dec = 0; // degrees
    long double PosError = 0;    // arc seconds
    long double Mag = 0;
    double MagError = 0;
    int Band = 0;
    int Class = 0;
    char Plate[5] = {0, 0, 0, 0, 0};
    char Multiple = 0;
};
