// 4) A FITS header that grows past its room (40 more cards, as the
// file-information window's save or the header viewer writes them) in a
// 4096 x 262,144 drift scan (2 GB): the whole file is written anew. Against
// cp doing the same file work, each with the file in the page cache (warm)
// and not (cold: posix_fadvise DONTNEED before each round), target <= 1.5:
//  - plain file: cp to a temporary file, sync of that file and a rename over
//    the original;
//  - a file with a second name (a hard link): cp to a temporary file, sync of
//    it, cp of it over the original (which keeps the file and both names),
//    sync of the original, the temporary file removed.
// Each figure is the median of the ratios of rounds that time both sides back
// to back. Each side's time in fsync is printed beside it: ours is taken
// here, at the system call, the peer's is its sync programs.
#include "bildn_fixture.h"
#include "paired.h"

#include "files/FitsFileInfo.h"

#include <dlfcn.h>
#include <filesystem>

namespace {

double g_fsyncSeconds = 0;

} // namespace

// Every fsync of the program's writers passes here, on the thread that commits.
extern "C" int fsync(int fd)
{
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    const auto t0 = std::chrono::steady_clock::now();
    const int result = real(fd);
    g_fsyncSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return result;
}

namespace {

using namespace bildn_bench;

constexpr int StripRows = 262144; // 4096 x 262,144 x 2 bytes: 2 GB
constexpr int RoundsPerFigure = 7;

TempFolder* g_tmp = nullptr;
std::string g_strip;

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

const std::string& Strip()
{
    if (g_strip.empty()) {
        g_strip = g_tmp->File("strip.fits");
        MakeFits(g_strip, StripRows);
        // On disk before the first round, so that writing it back falls on neither side.
        Run("/bin/sync", {g_strip});
    }
    return g_strip;
}

struct Figure {
    std::string name;
    bool linked;
    bool cold;
    Rounds rounds;
    Medians fsyncs; // each side's median time in fsync
};

std::vector<Figure> g_figures;
int g_growths = 0;

void GrowHeader(benchmark::State& state, Figure* fig)
{
    const std::string& strip = Strip();
    const std::string link = g_tmp->File("second-name.fits");
    std::error_code ec;
    std::filesystem::remove(link, ec);
    if (fig->linked)
        std::filesystem::create_hard_link(strip, link);
    std::vector<double> oursSyncs, peerSyncs; // of each round
    auto grow = [&] {
        const double before = g_fsyncSeconds;
        TFitsFileInfo header;
        if (header.LoadFileInfo(strip) != 0) {
            std::fprintf(stderr, "cannot read the header\n");
            std::exit(1);
        }
        ++g_growths;
        for (int i = 0; i < 40; ++i)
            header.KeyValues.Add("HISTORY" + std::to_string(1000 * g_growths + i) + "=note " + std::to_string(i));
        const int sizeBefore = header.HeaderSize;
        if (header.SaveFileInfo(strip) != 0 || header.HeaderSize <= sizeBefore) {
            std::fprintf(stderr, "the header did not grow\n");
            std::exit(1);
        }
        oursSyncs.push_back(g_fsyncSeconds - before);
    };
    auto copy = [&] {
        const std::string temp = strip + ".cp-tmp";
        Run("/bin/cp", {strip, temp});
        auto t0 = std::chrono::steady_clock::now();
        Run("/bin/sync", {temp});
        double synced = Seconds(t0);
        if (!fig->linked) {
            if (std::rename(temp.c_str(), strip.c_str()) != 0)
                std::exit(1);
        } else {
            // By hand, keeping the names: the finished copy written in over the original.
            Run("/bin/cp", {temp, strip});
            t0 = std::chrono::steady_clock::now();
            Run("/bin/sync", {strip});
            synced += Seconds(t0);
            std::filesystem::remove(temp);
        }
        peerSyncs.push_back(synced);
    };
    auto between = [&] {
        if (fig->linked && std::filesystem::hard_link_count(strip) != 2) {
            std::fprintf(stderr, "the second name lost its file\n");
            std::exit(1);
        }
        if (fig->cold)
            DropFromCache(strip);
        else
            Warm(strip);
    };
    for (auto _ : state) {
        fig->rounds = InTurns(RoundsPerFigure, grow, copy, between);
        // Each side's untimed first round is left out.
        fig->fsyncs = {Middle({oursSyncs.begin() + 1, oursSyncs.end()}),
                       Middle({peerSyncs.begin() + 1, peerSyncs.end()})};
    }
    std::filesystem::remove(link, ec);
    state.counters["ours_s"] = fig->rounds.times.ours;
    state.counters["cp_s"] = fig->rounds.times.peer;
}

} // namespace

int main(int argc, char** argv)
{
    paired::PrintLoad("before");
    TempFolder tmp;
    g_tmp = &tmp;
    for (bool linked : {false, true})
        for (bool cold : {false, true})
            g_figures.push_back(
                {std::string(linked ? "hard_linked" : "plain") + "/" + (cold ? "cold" : "warm"), linked, cold, {}, {}});
    RunFigures(&argc, argv, "BM_HeaderGrowth/", g_figures, GrowHeader);

    bool met = true;
    for (const Figure& f : g_figures) {
        if (f.rounds.ratios.empty())
            continue;
        char fsyncs[80];
        std::snprintf(fsyncs, sizeof fsyncs, " (in fsync %.3f s and %.3f s)", f.fsyncs.ours, f.fsyncs.peer);
        met &= PrintRounds(f.name, "header growth", f.rounds, 1.5, fsyncs);
    }
    paired::PrintLoad("after");
    return met ? 0 : 1;
}
