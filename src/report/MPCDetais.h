// The header details of an observation report and their file MPCDetais.ini:
// key=value lines ending in CR LF, always written as the ten keys below in
// this order, each value as it stands, also when empty.
// Reading:
//  1) each field takes the value of the first line whose key (the text before
//     the first '=') is its name, compared without regard to case; the value
//     is the rest of the line, blanks and further '=' included;
//  2) a key that no line has gives an empty field; other lines and the order
//     of the lines do not matter; LF or CR line ends read as CR LF do;
//  3) a file that cannot be read raises kp::EFOpenError and changes nothing.
#pragma once
#include "platform/StringList.h"

#include <string>

class MPCDetais {
public:
    std::string COD;       // observatory code
    std::string CON1;      // first contact line
    std::string CON2;      // second contact line
    std::string OBS;       // observers
    std::string MEA;       // measurers
    std::string TEL;       // telescope
    std::string NET;       // catalogue(s) used
    std::string ACK;       // acknowledgement line
    std::string AC2;       // further e-mail address
    std::string SaveAtEnd; // "1": written back at the end of the program, "0": not
    kp::TStringList Lines; // working lines for reading and writing the file

    // Lines becomes the ten key=value lines.
    void BuildLines();
    // The ten fields from Lines by key.
    void TakeValues();
    // BuildLines, then Lines to path; EFCreateError when it cannot be written.
    void SaveToFile(const std::string& path);
    // The whole file into Lines, then TakeValues; kp::EFOpenError when it
    // cannot be read, with Lines and the fields unchanged.
    void LoadFromFile(const std::string& path);
    // The ten fields become empty; Lines keeps its content.
    void Clear();
};
