// 3) Dark- and flat-line correction of a 4096 x 262,144 drift scan (2 GB),
// as an SBIG file and as a FITS file (BZERO 32768), along the three paths
// users take, each with the file in the page cache (warm) and not (cold:
// posix_fadvise DONTNEED before each round), against cp doing the same file
// work (target <= 1.5 in each):
//  - into a new file: against cp of the same file to the same name;
//  - into an existing file, and in place: the result replaces a file the user
//    has, through a temporary file synced to disk and renamed over it; against
//    cp to a temporary file, sync of that file and a rename over the target.
// Each figure is the median of the ratios of rounds that time both sides back
// to back. The flat line varies from column to column as a real one does, so
// that nearly every pixel takes the full path. --benchmark_filter=sbig or
// =fits runs one form (and writes only its strip).
#include "bildn_fixture.h"

#include "files/BildN.h"
#include "platform/Process.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace {

using namespace bildn_bench;

constexpr int StripRows = 262144; // 4096 x 262,144 x 2 bytes: 2 GB
constexpr int RoundsPerFigure = 7;

TempFolder* g_tmp = nullptr;
TCalibrationLines g_lines;

enum class Into { NewFile, Existing, InPlace };

struct Form {
    const char* name;
    bool fits;
    std::string source, target;
};

Form g_forms[] = {{"sbig", false, {}, {}}, {"fits", true, {}, {}}};

// The strip of a form, written the first time a figure needs it.
const Form& Strip(Form& form)
{
    if (form.source.empty()) {
        form.source = g_tmp->File(form.fits ? "strip.fits" : "strip.st7");
        form.target = g_tmp->File(form.fits ? "calibrated.fits" : "calibrated.st7");
        if (form.fits)
            MakeFits(form.source, StripRows);
        else
            MakeSbig(form.source, 510, StripRows);
        // On disk before the first round, so that writing it back falls on neither side.
        Run("/bin/sync", {form.source});
    }
    return form;
}

struct Figure {
    std::string name;
    Form* form;
    Into into;
    bool cold;
    Rounds rounds;
};

std::vector<Figure> g_figures;

void DarkFlatCorrect(benchmark::State& state, Figure* fig)
{
    const Form& form = Strip(*fig->form);
    const std::string& source = form.source;
    const std::string target = fig->into == Into::InPlace ? source : form.target;
    auto correct = [&] {
        TBildN image;
        if (image.FileInfo.ReadFileInfo(source) != 0 || image.DarkFlatLineCorrect(target, g_lines, 0, 1) != 0) {
            std::fprintf(stderr, "correction failed\n");
            std::exit(1);
        }
    };
    auto copy = [&] {
        if (fig->into == Into::NewFile) {
            Run("/bin/cp", {source, target});
            return;
        }
        // The same safe replace as ours: a temporary file, on disk, renamed over the target.
        const std::string temp = target + ".cp-tmp";
        Run("/bin/cp", {source, temp});
        Run("/bin/sync", {temp});
        if (std::rename(temp.c_str(), target.c_str()) != 0)
            std::exit(1);
    };
    auto between = [&] {
        std::error_code ec;
        if (fig->into == Into::NewFile)
            std::filesystem::remove(form.target, ec);
        else if (fig->into == Into::Existing && !std::filesystem::exists(form.target))
            Run("/bin/cp", {source, form.target});
        if (fig->cold) {
            DropFromCache(source);
            DropFromCache(form.target);
        } else {
            Warm(source);
        }
    };
    for (auto _ : state)
        fig->rounds = InTurns(RoundsPerFigure, correct, copy, between);
    std::error_code ec;
    std::filesystem::remove(form.target, ec);
    state.counters["TBildN_s"] = fig->rounds.times.ours;
    state.counters["cp_s"] = fig->rounds.times.peer;
}

} // namespace

int main(int argc, char** argv)
{
    TempFolder tmp;
    g_tmp = &tmp;
    std::mt19937 gen(1);
    g_lines.DarkLine.resize(Width + 5);
    g_lines.FlatLine.resize(Width + 5);
    for (int c = 0; c < Width; ++c) {
        g_lines.DarkLine[c] = static_cast<uint16_t>(80 + gen() % 40);
        g_lines.FlatLine[c] = static_cast<uint16_t>(18000 + gen() % 4000);
    }
    g_lines.DarkLineWidth = g_lines.FlatLineWidth = Width;

    const struct {
        const char* name;
        Into into;
    } paths[] = {{"new_file", Into::NewFile}, {"existing_file", Into::Existing}, {"in_place", Into::InPlace}};
    g_figures.reserve(12);
    for (Form& form : g_forms)
        for (const auto& path : paths)
            for (bool cold : {false, true})
                g_figures.push_back({std::string(form.name) + "/" + path.name + "/" + (cold ? "cold" : "warm"),
                                     &form,
                                     path.into,
                                     cold,
                                     {}});
    RunFigures(&argc, argv, "BM_DarkFlatCorrect/", g_figures, DarkFlatCorrect);

    bool met = true;
    for (const Figure& f : g_figures)
        if (!f.rounds.ratios.empty())
            met &= PrintRounds(f.name, "dark and flat correction", f.rounds, 1.5);
    return met ? 0 : 1;
}
