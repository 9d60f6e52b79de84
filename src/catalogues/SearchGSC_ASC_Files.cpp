/*
 * Fills, searches and empties the cache of region files. Files arrive by copying or through the
 * outside unpacker, and the converter then makes the second form from the first. Each of these
 * ways writes a .part file in the cache folder, checks that it is complete and renames it, so
 * other code sees a region's final name only with a finished file behind it. Finding a source file
 * is separate: it walks the listed folders, then the mount points.
 */
#include "catalogues/SearchGSC_ASC_Files.h"

#include "catalogues/GSCRegionFile.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/StringList.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

std::string ChangeToGSCCacheDir()
{
    const std::string dir = kp::ProgramFile("GSC/");
    kp::ForceDirectories(dir);
    return dir;
}

GSCToolPaths::GSCToolPaths() : Unpack(kp::ProgramFile("bin/UNPACK.EXE")), Convert(kp::ProgramFile("bin/GSC11ACT.EXE"))
{
}

GSCToolPaths GSCToolPaths::Configured()
{
    GSCToolPaths tools;
    const std::string file = kp::ProgramFile("set/tools.ini");
    // A missing or unreadable settings file is no error; the built-in paths then stand.
    if (!kp::FileExists(file))
        return tools;
    kp::TStringList settings;
    try {
        settings.LoadFromFile(file);
    } catch (const kp::EFOpenError&) {
        return tools;
    }
    tools.FromSettings(settings);
    return tools;
}

void GSCToolPaths::FromSettings(const kp::TStringList& settings)
{
    // Overwrites a path only when the key has a value after trimming. "/opt/x" is taken as it is,
    // "bin/x" is looked up in the program folder.
    const auto take = [&](const char* key, std::string& path) {
        const std::string value = kp::Trim(settings.Values(key));
        if (value.empty())
            return;
        path = value[0] == '/' ? value : kp::ProgramFile(value);
    };
    take("UnpackProgram", Unpack);
    take("GSC11ACTProgram", Convert);
}

namespace {

bool CheckRegionNumber(int region)
{
    if (region >= 9538) {
        kp::ShowMessage(" Number to big, must be <9538");
        return false;
    }
    if (region <= 0) {
        kp::ShowMessage(" Number to small, must be >0");
        return false;
    }
    return true;
}

void RemoveQuietly(const std::string& path)
{
    std::error_code ec;
    fs::remove(path, ec);
}

// Both names lie in the cache folder, so the rename stays within one file system and replaces an
// older file in one step. When it fails the partial file is removed, and the old target stays.
bool RenameOver(const std::string& from, const std::string& to)
{
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec)
        RemoveQuietly(from);
    return !ec;
}

// Why a program could not be started, in the words of the message: no such
// file, a file that may run but did not start as a program, or anything else.
std::string StartFailure(const std::string& program)
{
    if (!kp::FileExists(program))
        return "Pfad/Dateiname nicht gefunden";
    if (::access(program.c_str(), X_OK) == 0)
        return "exec-Formatfehler";
    return "Fehler";
}

// Runs the converter on the cached .gsc; the .gsa appears only when it is complete.
int ConvertCached(const std::string& cache, const std::string& base, const GSCToolPaths& tools)
{
    // The part name keeps the .gsa ending, so a leftover from a broken run is also caught by
    // DeleteCachedGSCACTFiles.
    const std::string part = base + ".part.gsa";
    // A part file left by an earlier run must go first; otherwise the completeness test below
    // could accept it when the converter wrote nothing.
    RemoveQuietly(cache + part);
    // The bare file names work because the converter runs with the cache as its working folder.
    const kp::ProcessResult r = kp::RunAndWait(tools.Convert, {base + ".gsc", part}, cache);
    if (!r.started) {
        kp::ShowMessage("Error calling GSC11ACT.EXE  " + StartFailure(tools.Convert));
        RemoveQuietly(cache + part);
        return -1;
    }
    // Both tests are needed: a program can end with status 0 and still leave a short file or none.
    if (r.exitCode != 0 || !kc::IsCompleteRegionFile(cache + part)) {
        RemoveQuietly(cache + part);
        return -1;
    }
    return RenameOver(cache + part, cache + base + ".gsa") ? 1 : -1;
}

} // namespace

// Two stages: unpack to .gsc, then convert to .gsa. If only the second fails the result is -1 but
// the .gsc stays, and a later FetchRegionFile then finds it and has just the conversion left to
// do.
int UnpackGSCTile(const std::string& source, int region, const GSCToolPaths& tools)
{
    if (!CheckRegionNumber(region))
        return -1;
    const std::string cache = ChangeToGSCCacheDir();
    const std::string base = kc::RegionDigits(region);
    const std::string part = base + ".part.gsc";
    RemoveQuietly(cache + part);
    const kp::ProcessResult r = kp::RunAndWait(tools.Unpack, {source, part}, cache);
    if (!r.ok() || !kc::IsCompleteRegionFile(cache + part)) {
        RemoveQuietly(cache + part);
        return -1;
    }
    if (!RenameOver(cache + part, cache + base + ".gsc"))
        return -1;
    return ConvertCached(cache, base, tools);
}

int ConvertGSCTileToAct(const std::string& source, int region, const GSCToolPaths& tools)
{
    if (!CheckRegionNumber(region))
        return -1;
    return ConvertCached(ChangeToGSCCacheDir(), kc::RegionDigits(region), tools);
}

int CopyRegionFileToCache(const std::string& source, int region)
{
    // "notfound" is what FindRegionFile returns without a match, so its result can be passed in
    // directly.
    if (source == "notfound" || region < 1)
        return 1;
    const std::string cache = ChangeToGSCCacheDir();
    const std::string base = kc::RegionDigits(region);
    const std::string part = cache + base + ".part.gsc";
    std::error_code ec;
    // A stale part file is overwritten here, so it needs no removal beforehand as in the unpack
    // and convert steps.
    fs::copy_file(source, part, fs::copy_options::overwrite_existing, ec);
    if (ec || !kc::IsCompleteRegionFile(part)) {
        RemoveQuietly(part);
        return 1;
    }
    return RenameOver(part, cache + base + ".gsc") ? 0 : 1;
}

namespace {

void DeleteCached(const std::string& question, const std::string& ext)
{
    if (kp::dialogs().MessageBox(question, "Warning", kp::TButtons::YesNo, kp::TIcon::Warning) != kp::mrYes)
        return;
    std::error_code ec;
    // The names are collected first and deleted afterwards, because it is unspecified whether a
    // directory iterator notices files removed during the walk.
    std::vector<fs::path> victims;
    for (auto it = fs::directory_iterator(kp::ProgramFile("GSC/"), ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file() && kp::SameText(it->path().extension().string(), ext))
            victims.push_back(it->path());
    }
    for (const fs::path& p : victims)
        fs::remove(p, ec);
}

} // namespace

void DeleteCachedGSCFiles()
{
    DeleteCached(" Delete all cashed GSC files in the dir \\GSC\\*.gsc  ? ", ".gsc");
}

void DeleteCachedGSCACTFiles()
{
    DeleteCached(" Delete all cashed GSC ACT files in the dir \\GSC\\*.gsa  ? ", ".gsa");
}

TSearchGSC_ASC_Files::TSearchGSC_ASC_Files() : Drives(DefaultMountPoints()), Tools(GSCToolPaths::Configured()) {}

// Each entry holds the last region number of its zone, so the first entry not below the region is
// the right one: 593 gives N0000 and 594 gives N0730. The table must stay in rising order.
std::string TSearchGSC_ASC_Files::ZoneDirectory(int region)
{
    static const struct {
        int upTo;
        const char* folder;
    } zones[] = {{593, "N0000"},  {1177, "N0730"}, {1728, "N1500"}, {2258, "N2230"}, {2780, "N3000"}, {3245, "N3730"},
                 {3651, "N4500"}, {4013, "N5230"}, {4293, "N6000"}, {4491, "N6730"}, {4614, "N7500"}, {4662, "N8230"},
                 {5259, "S0000"}, {5837, "S0730"}, {6411, "S1500"}, {6988, "S2230"}, {7522, "S3000"}, {8021, "S3730"},
                 {8463, "S4500"}, {8839, "S5230"}, {9133, "S6000"}, {9345, "S6730"}, {9489, "S7500"}, {9537, "S8230"}};
    for (const auto& z : zones)
        if (region <= z.upTo)
            return z.folder;
    return "notfound";
}

namespace {

std::string Join(const std::string& dir, const std::string& rest)
{
    const std::string d = kp::NormalizeSeparators(dir);
    return !d.empty() && d.back() == '/' ? d + rest : d + "/" + rest;
}

} // namespace

// Tries the listed folders first, in list order, and the mount points after them; the first
// existing file wins. SearchEntry and Candidate are updated before each try, so they show where
// the search stands or ended.
std::string TSearchGSC_ASC_Files::FindRegionFile(int region)
{
    RegionFileName = kc::RegionDigits(region) + ".GSC";
    ZoneFolder = ZoneDirectory(region);
    const auto found = [this](const std::string& path) {
        Candidate = path;
        // The path returned is the one found on disk, whose letter case may differ from the one
        // asked for.
        const std::string f = kp::FindFileCaseInsensitive(path);
        return !f.empty() && kp::FileExists(f) ? f : std::string();
    };
    for (const std::string& d : SearchList) {
        SearchEntry = d;
        if (d.empty())
            continue;
        // Three layouts for a listed folder: the files directly in it, a whole disc with GSC and
        // zone folders, or the GSC folder itself with the zones below it. Mount points are tried
        // only as whole discs.
        for (const std::string& c : {Join(d, RegionFileName), Join(d, "GSC/" + ZoneFolder + "/" + RegionFileName),
                                     Join(d, ZoneFolder + "/" + RegionFileName)})
            if (std::string f = found(c); !f.empty())
                return f;
    }
    for (const std::string& m : Drives) {
        SearchEntry = m;
        if (std::string f = found(Join(m, "GSC/" + ZoneFolder + "/" + RegionFileName)); !f.empty())
            return f;
    }
    return "notfound";
}

std::vector<std::string> DefaultMountPoints()
{
    std::vector<std::string> roots = {"/media", "/mnt"};
    // Without USER only the two general roots are searched.
    if (const char* user = std::getenv("USER"); user && *user) {
        roots.push_back(std::string("/media/") + user);
        roots.push_back(std::string("/run/media/") + user);
    }
    std::vector<std::string> mounts;
    for (const std::string& root : roots) {
        std::error_code ec;
        // A root that is missing or cannot be read sets ec, which skips its loop and leaves the
        // other roots to be listed.
        for (auto it = fs::directory_iterator(root, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
            if (it->is_directory(ec))
                mounts.push_back(it->path().string());
    }
    // Directory order is unspecified, so sorting gives the same search order each time; unique
    // also needs equal paths side by side.
    std::sort(mounts.begin(), mounts.end());
    mounts.erase(std::unique(mounts.begin(), mounts.end()), mounts.end());
    return mounts;
}
