// The GSC region cache and how it is filled and emptied.
//
// The cache is the folder GSC of the program folder; region files lie there as
// NNNN.gsc (GSC 1.1) and NNNN.gsa (GSC-ACT). A cache file is always written
// under a temporary name first and renamed only once it is complete, so a
// region file in the cache can be trusted. The two outside programs start from
// configured absolute paths with an argument list, in the cache folder, and
// their exit status is checked. Drives are folders (mount points); names on
// catalogue discs are matched without regard to case.
#pragma once
#include <string>
#include <vector>

namespace kp {
class TStringList;
}

// The cache folder, created when missing, with a trailing '/'. The process's
// current folder is left alone: callers address the cache by this path.
std::string ChangeToGSCCacheDir();

// The outside programs: settings, absolute paths.
//   Unpack (source folder, NNNN.gsc name): writes that region file, exit status 0.
//   Convert (NNNN.gsc name, NNNN.gsa name): writes its GSC-ACT form, exit status 0.
struct GSCToolPaths {
    GSCToolPaths();
    // The defaults, then the settings file set/tools.ini where there is one.
    static GSCToolPaths Configured();
    // Keys "UnpackProgram" and "GSC11ACTProgram"; a missing or empty value
    // keeps the default, a relative path lies in the program folder.
    void FromSettings(const kp::TStringList& settings);
    std::string Unpack;
    std::string Convert;
};

// 1 when NNNN.gsc and NNNN.gsa are in the cache, -1 otherwise (the messages of
// a bad number or of a converter that cannot start are shown). source is the
// folder of the Guide disc.
int UnpackGSCTile(const std::string& source, int region, const GSCToolPaths& tools);
// Makes NNNN.gsa from the cached NNNN.gsc; source is not used.
int ConvertGSCTileToAct(const std::string& source, int region, const GSCToolPaths& tools);
// Copies a found region file into the cache as NNNN.gsc. 0 done; 1 when source
// is "notfound", cannot be copied, or is not a complete region file (then
// nothing is left in the cache).
int CopyRegionFileToCache(const std::string& source, int region);

// The two cache-emptying commands: the question, and on Yes every *.gsc (or
// *.gsa) of the cache is deleted, the extension matched without regard to case.
void DeleteCachedGSCFiles();
void DeleteCachedGSCACTFiles();

class TSearchGSC_ASC_Files {
public:
    TSearchGSC_ASC_Files();

    // The declination-zone folder of a region on the GSC 1.1 discs, "notfound"
    // above 9537.
    static std::string ZoneDirectory(int region);
    // The existing NNNN.GSC of the region in the listed folders or on the
    // mounted discs, or "notfound".
    std::string FindRegionFile(int region);

    std::vector<std::string> SearchList; // "Drives /Path GSC CDs / files", folders
    std::vector<std::string> Drives;     // mount points searched for a GSC disc
    std::string RegionFileName;
    std::string ZoneFolder;
    std::string SearchEntry;
    std::string Candidate;

    GSCToolPaths Tools; // as configured when the search is made
};

// The mounted removable media: the folders in /media, /media/$USER,
// /run/media/$USER and /mnt.
std::vector<std::string> DefaultMountPoints();
