// 3) Dark- and flat-line correction of a 4096 x 262,144 SBIG drift scan
// (2 GB) along the three paths users take, each with the file in the page
// cache (warm) and not (cold: posix_fadvise DONTNEED before each round),
// against cp doing the same file work (target <= 2.0 in each):
//  - into a new file: against cp of the same file to the same name;
//  - into an existing file, and in place: the result replaces a file the user
//    has, through a temporary file synced to disk and renamed over it; against
//    cp to a temporary file, sync of that file and a rename over the target.
// The flat line varies from column to column as a real one does, so that
// nearly every pixel takes the full path.
#include "bildn_fixture.h"

#include "files/BildN.h"
#include "platform/Process.h"

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace {

using namespace bildn_bench;

constexpr int StripRows = 262144; // 4096 x 262,144 x 2 bytes: 2 GB
constexpr int Rounds = 3;

std::string g_source, g_target;
TCalibrationLines g_lines;

enum class Into { NewFile, Existing, InPlace };

void DropFromCache(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

void Run(const char* program, const std::vector<std::string>& args)
{
    if (!kp::RunAndWait(program, args).ok()) {
        std::fprintf(stderr, "%s failed\n", program);
        std::exit(1);
    }
}

struct Figure {
    const char* name;
    Into into;
    bool cold;
    Medians times;
};

Figure g_figures[] = {
    {"3a) into a new file, warm", Into::NewFile, false, {}},
    {"3b) into a new file, cold", Into::NewFile, true, {}},
    {"3c) into an existing file, warm", Into::Existing, false, {}},
    {"3d) into an existing file, cold", Into::Existing, true, {}},
    {"3e) in place, warm", Into::InPlace, false, {}},
    {"3f) in place, cold", Into::InPlace, true, {}},
};

void BM_DarkFlatCorrect(benchmark::State& state)
{
    Figure& fig = g_figures[state.range(0)];
    const std::string target = fig.into == Into::InPlace ? g_source : g_target;
    auto correct = [&] {
        TBildN image;
        if (image.FileInfo.ReadFileInfo(g_source) != 0 || image.DarkFlatLineCorrect(target, g_lines, 0, 1) != 0) {
            std::fprintf(stderr, "correction failed\n");
            std::exit(1);
        }
    };
    auto copy = [&] {
        if (fig.into == Into::NewFile) {
            Run("/bin/cp", {g_source, target});
            return;
        }
        // The same safe replace as ours: a temporary file, on disk, renamed over the target.
        const std::string temp = target + ".cp-tmp";
        Run("/bin/cp", {g_source, temp});
        Run("/bin/sync", {temp});
        if (std::rename(temp.c_str(), target.c_str()) != 0)
            std::exit(1);
    };
    auto between = [&] {
        std::error_code ec;
        if (fig.into == Into::NewFile)
            std::filesystem::remove(g_target, ec);
        else if (fig.into == Into::Existing && !std::filesystem::exists(g_target))
            Run("/bin/cp", {g_source, g_target});
        if (fig.cold) {
            DropFromCache(g_source);
            DropFromCache(g_target);
        } else {
            Warm(g_source);
        }
    };
    for (auto _ : state) {
        between();
        fig.times = Alternate(Rounds, correct, copy, between);
    }
    std::error_code ec;
    std::filesystem::remove(g_target, ec);
    state.counters["TBildN_s"] = fig.times.ours;
    state.counters["cp_s"] = fig.times.peer;
}

BENCHMARK(BM_DarkFlatCorrect)->DenseRange(0, 5)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    TempFolder tmp;
    g_source = tmp.File("strip.st7");
    g_target = tmp.File("calibrated.st7");
    MakeSbig(g_source, 510, StripRows);
    std::mt19937 gen(1);
    g_lines.DarkLine.resize(Width + 5);
    g_lines.FlatLine.resize(Width + 5);
    for (int c = 0; c < Width; ++c) {
        g_lines.DarkLine[c] = static_cast<uint16_t>(80 + gen() % 40);
        g_lines.FlatLine[c] = static_cast<uint16_t>(18000 + gen() % 4000);
    }
    g_lines.DarkLineWidth = g_lines.FlatLineWidth = Width;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    bool met = true;
    for (const Figure& f : g_figures)
        if (f.times.peer > 0)
            met &= PrintRatio(std::string(f.name) + ", dark and flat correction / cp", f.times.ours, f.times.peer, 2.0);
    return met ? 0 : 1;
}
