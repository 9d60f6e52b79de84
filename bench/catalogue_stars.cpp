// "Add all GSC Stars as Reference Stars" on a drift scan of 1024 x 8000 pixels
// with 2000 catalogue stars: the command's work (regions of the field, region
// files read from the cache, prediction of every star's pixel, centroid, add,
// then the plate solution) against measuring the same 2000 positions with
// TMesureStars alone, in the same run on the same pixels.
// Prints the median of the ratios of paired runs, command / measuring
// (target: at most 1.5).
#include "paired.h"

#include "astrometry/CatalogueReference.h"
#include "astrometry/Foto.h"
#include "astrometry/HandMeasure.h"
#include "astrometry/OneStar.h"
#include "astrometry/SettAstromVar.h"
#include "astrometry/Stars.h"
#include "catalogues/AcessTycho.h"
#include "catalogues/GSCStar2.h"
#include "catalogues/IndexGSC.h"
#include "catalogues/SearchGSC_ASC_Files.h"
#include "measure/MesureStars.h"
#include "platform/Paths.h"

#include "synthetic/SampleSky.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <vector>

namespace {

struct Field {
    kf::SampleGeometry g;
    std::vector<kf::SampleStar> stars;
    std::vector<uint16_t> pixels;
    TOneStar model;
    TEquatorOfDate date;                // of the scan's middle, as the window predicts
    double centreRa = 0, centreDec = 0; // J2000, as the header holds it
    TSettAstromVar settings;
    std::vector<std::pair<int, int>> positions; // predicted column and line of each star

    Field()
    {
        const std::string home = std::filesystem::temp_directory_path().string() + "/kestrava-bench-catalogue";
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home + "/GSC");
        ::setenv("KESTRAVA_HOME", home.c_str(), 1);
        kp::ResetProgramFolder();
        stars = kf::SampleStars(g, 2000, 10.5, 15.9, 7);
        for (kf::SampleStar& s : stars)
            s.posError = 0.3;
        kf::WriteBytes(home + "/GSC/index1.dat", kf::IndexBytes(kf::SyntheticRegions()));
        for (int n : kf::SampleRegions(stars)) {
            const std::string file = kf::RegionFile(kf::SampleRegionRows(stars, n), n);
            std::string name = std::to_string(n);
            name.insert(0, 4 - name.size(), '0');
            kf::WriteBytes(home + "/GSC/" + name + ".gsc", file);
            kf::WriteBytes(home + "/GSC/" + name + ".gsa", file);
        }
        kf::RenderSampleRows(g, stars, kf::SampleMovingObject(g), 0, g.Height, pixels);

        model.Init();
        model.SetCameraValues(g.SecondsPerLine, g.FocalLengthInches, g.PixelSize, g.PixelSize, g.Width, g.Height);
        const auto [ra, dec] = g.SkyOf(g.Width * 0.5, g.Height * 0.5);
        centreRa = ra;
        centreDec = dec;
        model.SetRefStar(g.Width * 0.5L, g.Height * 0.5L, ra, dec);
        date = TEquatorOfDate(g.MidJulianDate());
        settings.MinMagGSC = 9;
        settings.MaxMagGSC = 16;
        settings.MaxPosError = 0.4L;
        settings.FirstLineImage = 0;
        settings.KindOfFit = 1;
        settings.MaxNumberRefStars = 10000;
        settings.UseGSC_ACT = 1;
        settings.ReadGSC = 1;
        settings.ReadTycho = 0;
        for (const kf::SampleStar& s : stars) {
            long double x = 0, y = 0;
            if (CatalogueSkyToPixel(model, date, s.ra, s.dec, x, y) == 1 && x >= 8 && x <= g.Width - 8 && y >= 18 &&
                y <= g.Height - 18)
                positions.emplace_back(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
        }
    }
    TShownBand Band() const
    {
        TShownBand b;
        b.Pixels = pixels.data();
        b.Width = g.Width;
        b.Rows = g.Height;
        b.FirstLine = 0;
        b.LoadedPixels = static_cast<int64_t>(pixels.size());
        b.Background = 1000;
        return b;
    }
};

Field& TheField()
{
    static Field f;
    return f;
}

// Every value of a star that the command measures or the solution gives, exactly.
void PrintStar(std::FILE* out, const std::string& name, const TAStar& s)
{
    std::fprintf(out, "%s", name.c_str());
    for (long double v : {s.XMm, s.YMm, s.RA, s.Dec, s.XP, s.YP, s.Error, s.ErrRA, s.ErrDEC, s.Intens, s.MagGSC,
                          s.MagCalc, s.RACalc, s.DECCalc, s.RACat, s.DECCat})
        std::fprintf(out, " %La", v);
    std::fprintf(out, "\n");
}

// The command as the window runs it; returns the stars added. With positions,
// writes there the reference stars taken and the solution.
int RunCommand(Field& f, std::FILE* positions = nullptr)
{
    TFoto foto;
    foto.SetPlateParameters(f.g.PixelSize, f.g.PixelSize, 0, 1, f.centreRa, f.centreDec, f.g.Width, f.g.Height);
    TMesureStars m;
    TIndexGSC index;
    GSCStar2 reader;
    TSearchGSC_ASC_Files search;
    TAcessTycho tycho;
    TCatalogueBand band;
    band.FirstLine = [] { return 0; };
    band.Load = [](int) {};
    band.Prepare = [&] { PrepareMeasurer(m, f.settings, f.Band()); };
    band.AreaHeight = f.g.Height;
    foto.Stars->MaxNumberRefStars = f.settings.MaxNumberRefStars;
    m.Clear();
    m.PreCentre = 1;
    m.IsReference = 1;
    band.Prepare();
    TCatalogueReferenceStars run(foto, m, f.model, f.settings, f.g.Height, band);
    run.ScanDate = f.date;
    std::string errors;
    run.AddAllGSCStars(index, reader, search, tycho, {}, errors);
    foto.AddCenter();
    if (SolveCataloguePlate(foto, m, f.settings) != 1)
        return -1;
    if (positions) {
        for (const TStarEntry& e : foto.Stars->StarList)
            PrintStar(positions, e.Name, *e.Star);
        for (const TOutputEntry& e : foto.Stars->OutputList)
            PrintStar(positions, e.Name, *e.Star);
        std::fprintf(positions, "mean error %La residuals %La\n", foto.MeanError, foto.Residuals);
    }
    return run.Added;
}

// The peer; returns the stars found.
int RunAlone(const Field& f)
{
    TMesureStars m;
    PrepareMeasurer(m, f.settings, f.Band());
    m.PreCentre = 1;
    m.IsReference = 1;
    m.CountBatch = 1;
    int found = 0;
    long double X, Y, I;
    for (const auto& [x, y] : f.positions)
        found += m.Mesure(x, y, X, Y, I);
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    Field& f = TheField();
    // --positions=FILE: the stars of one run of the command, for comparing builds.
    if (argc == 2 && std::string(argv[1]).rfind("--positions=", 0) == 0) {
        std::FILE* out = std::fopen(argv[1] + 12, "w");
        const int added = out ? RunCommand(f, out) : -1;
        if (out)
            std::fclose(out);
        std::filesystem::remove_all(kp::ProgramFolder());
        return added > 0 ? 0 : 1;
    }
    paired::PrintLoad("before");
    int added = 0, found = 0;
    // Load from other jobs comes in bursts and moves a side's time by a third:
    // the figure is the median of pairs, each timing both sides back to back.
    const paired::TFigure figure = paired::Pairs(
        61, [&] { added = RunCommand(f); }, [&] { benchmark::DoNotOptimize(found = RunAlone(f)); });
    std::printf("catalogue_stars: stars added by the command %d, found by measuring alone %d\n", added, found);
    const bool met = added > 0 && paired::Verdict("catalogue_stars: command / measuring", figure, 1.5);
    std::filesystem::remove_all(kp::ProgramFolder());
    paired::PrintLoad("after");
    return met ? 0 : 1;
}
