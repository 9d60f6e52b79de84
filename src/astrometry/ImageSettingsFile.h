// The check of a settings file chosen for one image (<image>.in1) before the
// window takes it. The program-wide reader takes what it can and falls back
// key by key; a file chosen by hand must be whole, or nothing is taken.
//
// A file is refused (the reason returned, never an exception) when:
//  1) it cannot be read, or is larger than any settings file (1 MiB);
//  2) its last line has no line end (the file was cut short);
//  3) a line that is not empty has no "=" (garbage);
//  4) the value of valid is not 123456;
//  5) a real value is missing or no number, or MaxPixelValue is outside
//     100 to 1000000;
//  6) an integer key is present with a value that is no integer.
// Integer keys that are missing read as their fallbacks, as in every reader.
#pragma once
#include <string>

// "" when the file may be loaded, else the reason in a few words.
std::string ImageSettingsFileFault(const std::string& path);
