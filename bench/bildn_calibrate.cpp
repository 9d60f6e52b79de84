// 3) Dark- and flat-line correction of a 4096 x 50,000 SBIG drift scan
// (400 MB, in the page cache) into a new file, against cp of the same file
// into the same folder (target <= 2.0). The flat line varies from column to
// column as a real one does, so that nearly every pixel takes the full path.
#include "bildn_fixture.h"

#include "files/BildN.h"
#include "platform/Process.h"

#include <filesystem>
#include <random>

namespace {

using namespace bildn_bench;

std::string g_source, g_target;
TCalibrationLines g_lines;

void RemoveTarget()
{
    std::error_code ec;
    std::filesystem::remove(g_target, ec);
}

Medians g_times;

void BM_DarkFlatCorrect(benchmark::State& state)
{
    TBildN image;
    if (image.FileInfo.ReadFileInfo(g_source) != 0)
        std::exit(1);
    auto correct = [&] {
        if (image.DarkFlatLineCorrect(g_target, g_lines, 0, 1) != 0) {
            std::fprintf(stderr, "correction failed\n");
            std::exit(1);
        }
    };
    auto copy = [] {
        if (!kp::RunAndWait("/bin/cp", {g_source, g_target}).ok())
            std::exit(1);
    };
    for (auto _ : state)
        g_times = Alternate(7, correct, copy, RemoveTarget);
    state.counters["TBildN_s"] = g_times.ours;
    state.counters["cp_s"] = g_times.peer;
}

BENCHMARK(BM_DarkFlatCorrect)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    TempFolder tmp;
    g_source = tmp.File("scan.st7");
    g_target = tmp.File("calibrated.st7");
    MakeSbig(g_source);
    Warm(g_source);
    std::mt19937 gen(1);
    for (int c = 0; c < Width; ++c) {
        g_lines.DarkLine.resize(Width + 5);
        g_lines.FlatLine.resize(Width + 5);
        g_lines.DarkLine[c] = static_cast<uint16_t>(80 + gen() % 40);
        g_lines.FlatLine[c] = static_cast<uint16_t>(18000 + gen() % 4000);
    }
    g_lines.DarkLineWidth = g_lines.FlatLineWidth = Width;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (g_times.peer <= 0)
        return 0;
    return PrintRatio("3) dark and flat correction into a new file / cp", g_times.ours, g_times.peer, 2.0) ? 0 : 1;
}
