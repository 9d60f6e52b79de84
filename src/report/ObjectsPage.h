// The choices of the report window's objects page that RepObDe.ini keeps, and
// the moves between them and the file's key=value lines. The window maps its
// edits, radio buttons and check boxes to TObjectsPage and back.
//
// Keys, in the order written: ObservatoryCode, Note1, Note2, MagBand,
// ObjectType ("1" minor planet, "2" comet, "3" natural satellite), DigitsRA,
// DigitsDEC, DigitsMAG, SaveAtEnd, CreateACK.
// Reading:
//  1) a key is the first line whose text before '=' matches it without regard
//     to case; a missing key gives an empty text for the four text fields;
//  2) a kind or number of decimals that is none of the listed values leaves
//     the choice as it was; SaveAtEnd other than "1" leaves it as it was;
//  3) CreateACK other than "1", or missing, clears it.
#pragma once
#include "platform/StringList.h"

#include <string>

struct TObjectsPage {
    std::string ObservatoryCode = "500"; // Edit11
    std::string Note1 = " ";             // Edit3
    std::string Note2 = "C";             // Edit4
    std::string MagBand = "R";           // Edit15
    int ObjectKind = 0;                  // as OpticalFormat1::ObjectKind: 0, 1, 2
    int DigitsRA = 3;                    // 2 or 3
    int DigitsDEC = 2;                   // 1 or 2
    int DigitsMAG = 2;                   // 0, 1, 2, or -1 for no magnitude
    bool SaveAtEnd = true;               // CheckBox3 of the objects page
    bool CreateACK = true;               // CheckBox4 of the details page
};

// The nine built-in lines, replacing the list's content.
void SetObjectsDefaultsList(kp::TStringList& list);
// The page from the list, key by key.
void ObjectsDefaultsFromStringList(const kp::TStringList& list, TObjectsPage& page);
// The built-in lines with every key set from the page; an empty text removes
// its line, and CreateACK ends up last.
void ObjectsDefaultsToStringList(const TObjectsPage& page, kp::TStringList& list);
