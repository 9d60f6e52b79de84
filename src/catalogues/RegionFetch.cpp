/*
 * Gets a region into the cache by the cheapest way open: nothing to do, convert, copy and convert,
 * or unpack. The folder helpers turn list entries into paths and find the Guide disc, whose
 * presence decides between copying and unpacking.
 */
#include "catalogues/RegionFetch.h"

#include "catalogues/GSCRegionFile.h"
#include "catalogues/SearchGSC_ASC_Files.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "platform/Paths.h"

std::string CatalogueFolder(const std::string& entry)
{
    const std::string e = kp::NormalizeSeparators(entry);
    if (e.empty() || e.front() == '/')
        return e;
    return kp::ProgramFile(e);
}

std::vector<std::string> CatalogueFolders(const std::vector<std::string>& entries)
{
    std::vector<std::string> out;
    for (const std::string& e : entries)
        out.push_back(CatalogueFolder(e));
    return out;
}

std::string FindGuideDrive(const std::vector<std::string>& entries)
{
    for (const std::string& e : entries) {
        if (e.empty())
            continue;
        // The entry is resolved before the disc test, so the folder returned is ready for use as
        // the unpacker's source.
        const std::string folder = CatalogueFolder(e);
        const std::string f = kp::FindFileCaseInsensitive(kp::IncludeTrailingPathDelimiter(folder) + "GSC/N0000.LMP");
        if (!f.empty() && kp::FileExists(f))
            return folder;
    }
    return "";
}

std::string FetchRegionFile(int region, bool unpackWithoutCd, const std::vector<std::string>& guideDrives,
                            TSearchGSC_ASC_Files& search, const std::string& signature)
{
    const std::string cache = ChangeToGSCCacheDir();
    const std::string guide = FindGuideDrive(guideDrives);
    const std::string gsc = cache + kc::RegionDigits(region) + ".gsc";
    const std::string gsa = cache + kc::RegionDigits(region) + ".gsa";
    if (!kp::FileExists(gsc) && guide.empty()) {
        const int r = CopyRegionFileToCache(search.FindRegionFile(region), region);
        if (r != 0)
            kp::ShowMessage(" Error in: \nvoid __fastcall TFormBildausschnitt::" + signature +
                            " \ncopying files to the current dir , error number: " + kp::IntToStr(r));
    }
    // This looks at the disc again, so a .gsc copied just above goes on to the conversion.
    // Unpacking ends with its own conversion, which is why one branch is enough.
    if (!kp::FileExists(gsc) && (!guide.empty() || unpackWithoutCd))
        UnpackGSCTile(guide, region, search.Tools);
    else if (kp::FileExists(gsc) && !kp::FileExists(gsa))
        ConvertGSCTileToAct("d", region, search.Tools);
    return guide;
}

// Splits at the first blank: "1234 567" gives region 1234 and number 567. A leading blank leaves
// the region part empty, which reads as 0 and is refused. On false neither output is touched.
bool ParseGSCNumber(const std::string& text, int& region, int& number)
{
    const size_t blank = text.find(' ');
    if (blank == std::string::npos)
        return false;
    const int r = kp::StrToIntDef(kp::Trim(text.substr(0, blank)), 0);
    const int n = kp::StrToIntDef(kp::Trim(text.substr(blank)), 0);
    if (r < 1 || r > 9537 || n < 1)
        return false;
    region = r;
    number = n;
    return true;
}
