// Making a GSC region present in the cache before its stars are read, the
// Guide disc among the listed drives, and the typed GSC designation.
#pragma once
#include <string>
#include <vector>

class TSearchGSC_ASC_Files;

// An entry of a drive or folder list as a folder: an absolute entry stays, a
// relative one is taken in the program folder (the shipped lists name the
// sample's catalogue that way).
std::string CatalogueFolder(const std::string& entry);
std::vector<std::string> CatalogueFolders(const std::vector<std::string>& entries);

// The first listed folder that holds the Guide disc (GSC/N0000.LMP, any letter
// case), "" when none does.
std::string FindGuideDrive(const std::vector<std::string>& entries);

// The region's NNNN.gsc and NNNN.gsa into the cache: nothing when both are
// there; a missing .gsc without the Guide disc is copied from the listed GSC
// folders (a failed copy shows " Error in: ..." with the caller's signature
// text), then unpacked from the Guide disc when one was found or when
// unpackWithoutCd is set; a missing .gsa is converted from the .gsc. Returns
// the Guide disc's folder ("" when none).
std::string FetchRegionFile(int region, bool unpackWithoutCd, const std::vector<std::string>& guideDrives,
                            TSearchGSC_ASC_Files& search, const std::string& signature);

// "region number", one or more blanks between: true with both set when the
// region lies in 1..9537 and the number is 1 or more.
bool ParseGSCNumber(const std::string& text, int& region, int& number);
