// One scroll step of the image window on a 4000 x 50,000 drift scan (400 MB,
// in the page cache): the band of 900 lines read through TBildN, the columns
// on screen (1920 of the 4000, the window scrolled sideways) mapped through the
// grey lookup table into the window's 8-bit picture, and the window's display
// area (1920 x 900 on screen, on the offscreen platform) painted into its
// backing store, with the same code the window's FormPaint and its display
// area use:
//  1) on one thread and on the mapping's pool, each paired in turns with memcpy
//     of the band's 7.2 MB from memory that is not in the CPU caches; the
//     median of the pairs' ratios (target <= 3 on the pool);
//  2) the peak resident memory of a process that holds the window's buffers
//     for a 2 GB strip and scrolls it from end to end (target <= 150 MB),
//     measured in a child process of its own. The Qt program adds its own
//     constant on top: see bench/README.md.
#include "bildn_fixture.h"
#include "paired.h"

#include "files/BildN.h"
#include "frame/DisplayLogic.h"
#include "frame/ImageView.h"
#include "platform/Process.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <charconv>
#include <cstring>

namespace {

using bildn_bench::TempFolder;

constexpr int W = 4000;
constexpr int H = 50000;
constexpr int BandRows = 900;           // 3,600,000 div 4000: the band of a screen of 1050 lines or more
constexpr int64_t StripHeight = 268436; // 4000 x 268,436 x 2 bytes: 2 GB

std::string g_scan;

// The header by the program's writer; rows of sky-like values, or a sparse
// file (holes read as 0) with sky and stars in its last lines when rows is false.
void MakeScan(const std::string& path, int height, bool rows)
{
    TFileInfo fi;
    fi.SetWidth(W);
    fi.SetHeight(height);
    fi.SetBackground(900);
    fi.SetRange(600);
    fi.SetFocalLength(39.37); // the image window asks for it when the header has none
    kp::TFile f;
    if (fi.WriteFileInfo(path, 1) != 0 || !f.Open(path, kp::TFile::Mode::ReadWrite)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    const int64_t bytes = int64_t(W) * height * 2;
    if (!rows) {
        if (!f.Truncate(TFileInfo::SbigHeaderSize + bytes))
            std::exit(1);
        // The last 1000 lines hold sky and stars, so that a look at the end of
        // the strip shows that it is there.
        const int first = std::max(0, height - 1000);
        std::vector<uint16_t> sky(size_t(W) * (height - first));
        for (size_t k = 0; k < sky.size(); ++k)
            sky[k] = bildn_bench::Value(k);
        for (int star = 0; star < 60; ++star) {
            const int cx = 20 + (star * 2654435761u) % (W - 40), cy = 10 + (star * 40503u) % (height - first - 20);
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx)
                    if (dx * dx + dy * dy <= 9)
                        sky[size_t(cy + dy) * W + size_t(cx + dx)] = 30000;
        }
        if (!f.WriteExactAt(TFileInfo::SbigHeaderSize + int64_t(first) * W * 2, sky.data(), sky.size() * 2))
            std::exit(1);
        return;
    }
    std::vector<uint16_t> block(size_t(W) * 256);
    uint64_t i = 0;
    for (int r = 0; r < height; r += 256) {
        const int n = std::min(256, height - r);
        for (int k = 0; k < n * W; ++k)
            block[size_t(k)] = bildn_bench::Value(i++); // little-endian host
        if (!f.WriteExactAt(TFileInfo::SbigHeaderSize + int64_t(r) * W * 2, block.data(), size_t(n) * W * 2))
            std::exit(1);
    }
}

// The window's state for one image: its TBildN (a copy of the loader, as the
// frame makes it), the band reserve, the lookup table, the 8-bit picture and
// the display area that paints it, in a scroll area one screen wide and
// scrolled sideways, as the window holds it.
struct Window {
    TBildN loader;
    TBildN bild;
    TGreyLut lut;
    TColumnMap mapped;
    TPalette palette = DefaultPalette();
    QImage picture;
    static constexpr int ScreenWidth = 1920;
    static constexpr int SideScroll = 1000; // columns left of the screen
    QScrollArea scroll;
    TImageView* view = nullptr; // the scroll area's
    int height = 0;

    explicit Window(const std::string& path)
    {
        if (loader.FileInfo.ReadFileInfo(path) != 0)
            std::exit(1);
        height = loader.FileInfo.GetHeight();
        loader.ReadPixels(0, std::min<int64_t>((W + 11) * (1080 + 11) + W + 1080 + 10000, int64_t(W) * height));
        loader.CloseFile();
        bild = loader;
        bild.Speicherz(int64_t(W) * (BandRows + 1) + BandRows + 50000);
        picture = QImage(W, BandRows, QImage::Format_Indexed8);
        view = new TImageView(&picture, &palette);
        view->Rows = BandRows;
        view->Cols = W;
        view->setFixedSize(W, BandRows);
        view->MapColumns = [this](int from, int to) { Map(from, to); };
        scroll.setFrameShape(QFrame::NoFrame);
        scroll.setWidget(view);
        scroll.resize(ScreenWidth, BandRows + scroll.horizontalScrollBar()->sizeHint().height());
        scroll.show();
        QApplication::processEvents();
        scroll.horizontalScrollBar()->setValue(SideScroll);
        QApplication::processEvents();
    }

    void Map(int from, int to)
    {
        mapped.MapBand(
            from, to, bild.Pixels.data(), W, BandRows, lut, [this] { return picture.bits(); }, picture.bytesPerLine());
    }

    // As GotoLine: the band read, the columns on screen mapped, and the
    // display area painted into the backing store and flushed.
    void Step(int first)
    {
        TRowPool::Shared().Rouse();
        const int status = bild.ReadPixels(int64_t(W) * first, int64_t(W) * BandRows);
        if (status != TBildN::ReadOk) {
            std::fprintf(stderr, "%s\n", bild.ReadFailureText(status).c_str());
            std::exit(1);
        }
        lut.Update(900, 600, true);
        mapped.Reset(W);
        const int left = scroll.horizontalScrollBar()->value();
        Map(left, left + scroll.viewport()->width());
        view->repaint();
    }
};

// A source far larger than the caches, walked band by band as the scroll walks the file.
struct Copy {
    const size_t band = size_t(W) * BandRows * 2;
    std::vector<uint8_t> source = std::vector<uint8_t>(band * 40, 1);
    std::vector<uint8_t> target = std::vector<uint8_t>(band, 0);
    size_t at = 0;
    void Step()
    {
        std::memcpy(target.data(), source.data() + at, band);
        benchmark::DoNotOptimize(target.data());
        at = (at + band) % (source.size() - band + 1);
    }
};

// The child of the memory figure: the window's buffers on the 2 GB strip,
// scrolled band by band from the first line to the last and back to the
// first; prints its peak resident set (VmHWM).
int RssChild(const std::string& path)
{
    Window w(path);
    const int last = w.height - BandRows;
    for (int first = 0; first < last; first += BandRows)
        w.Step(first);
    w.Step(last);
    for (int first = last; first > 0; first -= BandRows)
        w.Step(first);
    w.Step(0);
    return bildn_bench::PrintPeakMemory();
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--rss-child") == 0)
        return RssChild(argv[2]);
    // The strip alone, for the measurement of the program itself (bench/scroll_rss_gui.sh).
    if (argc == 3 && std::strcmp(argv[1], "--make-strip") == 0) {
        MakeScan(argv[2], int(StripHeight), false);
        return 0;
    }

    TempFolder tmp;
    g_scan = tmp.File("scan.st7");
    MakeScan(g_scan, H, true);
    bildn_bench::Warm(g_scan);
    const std::string strip = tmp.File("strip.st7");
    MakeScan(strip, int(StripHeight), false);

    paired::PrintLoad("before");
    constexpr int Pairs = 201;
    bool met = true;
    {
        Window w(g_scan);
        Copy copy;
        int first = 0;
        auto step = [&] {
            w.Step(first);
            first = (first + BandRows) % (H - BandRows);
        };
        for (int k = 0; k < 5; ++k) { // the first touches of the buffers are no scroll step
            step();
            copy.Step();
        }
        for (const int threads : {1, TRowPool::MaxThreads}) {
            TRowPool::Shared().Limit(threads);
            const paired::TFigure f = paired::Pairs(Pairs, step, [&] { copy.Step(); });
            const bool pool = threads > 1;
            const std::string what = std::string(pool ? "1b" : "1a") +
                                     ") one scroll step (band read, grey mapping of the columns on screen, paint of "
                                     "1920 x 900) " +
                                     (pool ? "on the pool" : "on one thread") + " / memcpy of the band's 7.2 MB";
            if (pool)
                met &= paired::Verdict(what.c_str(), f, 3.0);
            else
                std::printf("%s: %s\n", what.c_str(), paired::Text(f).c_str());
        }
        TRowPool::Shared().Limit(TRowPool::MaxThreads);
        const paired::TFigure read = paired::Pairs(
            Pairs,
            [&] {
                if (w.bild.ReadPixels(int64_t(W) * first, int64_t(W) * BandRows) != TBildN::ReadOk)
                    std::exit(1);
                first = (first + BandRows) % (H - BandRows);
            },
            [&] { copy.Step(); });
        std::printf("   of which the band read through TBildN alone / memcpy: %s\n", paired::Text(read).c_str());
    }
    const double kib = bildn_bench::ChildPeakKiB(tmp, {"--rss-child", strip});
    const double mb = kib / 1024.0;
    const bool rssMet = kib > 0 && mb <= 150.0;
    std::printf("2) peak resident memory, the window's buffers on a 2 GB strip scrolled end to end: %.1f MB, ratio "
                "%.3f to 150 MB (target at most 1.00): %s\n",
                mb, mb / 150.0, rssMet ? "met" : "NOT met");
    paired::PrintLoad("after");
    return met && rssMet ? 0 : 1;
}
