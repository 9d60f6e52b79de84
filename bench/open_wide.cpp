// Peak resident memory of the program opening an image far wider than its
// display: a FITS image of 1,048,576 x 1 pixels (2 MiB of pixels, shown 16,000
// columns wide) against one of 16,000 x 1. Each open is a child process of its
// own that builds the frame as the program does, opens the file through the
// open command (the loader's read, the image window and its band) and prints
// its VmHWM; three rounds in turns. Target: the wide image at most 1.2 times
// the narrow one.
#include "bildn_fixture.h"

#include "frame/FormBildausschnitt.h"
#include "frame/OstraneForm.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>

#include <algorithm>
#include <cstring>

namespace {

using bildn_bench::TempFolder;

// Unsigned 16-bit FITS, one row of values that vary along it.
void MakeFits(const std::string& path, int width)
{
    auto card = [](std::string key, const std::string& value) {
        key.resize(8, ' ');
        std::string c = key + "= " + std::string(20 - value.size(), ' ') + value;
        c.resize(80, ' ');
        return c;
    };
    std::string h = card("SIMPLE", "T") + card("BITPIX", "16") + card("NAXIS", "2") +
                    card("NAXIS1", std::to_string(width)) + card("NAXIS2", "1") + card("BZERO", "32768");
    std::string end = "END";
    end.resize(80, ' ');
    h += end;
    h.resize(2880, ' ');
    std::string data(static_cast<size_t>(width) * 2, '\0');
    for (int x = 0; x < width; ++x) {
        const uint16_t v = static_cast<uint16_t>(bildn_bench::Value(static_cast<uint64_t>(x)) - 32768);
        data[2 * static_cast<size_t>(x)] = static_cast<char>(v >> 8);
        data[2 * static_cast<size_t>(x) + 1] = static_cast<char>(v & 0xFF);
    }
    data.resize((data.size() + 2879) / 2880 * 2880, '\0');
    if (!kp::WriteWholeFile(path, h + data)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// The child: the frame as the program builds it, the file opened, its window
// shown; fails when no window opened.
int OpenChild(const std::string& path)
{
    kp::ScopedScriptedDialogs dialogs;
    TOstraneForm frame({});
    // The window list pops up after the open: the user closes it.
    frame.ExecPopup = [](QMenu*, const QPoint&) -> QAction* { return nullptr; };
    frame.CreateForms();
    frame.show();
    dialogs.fileAnswers.push_back({path});
    frame.OpenImages();
    QApplication::processEvents();
    if (frame.findChildren<TFormBildausschnitt*>().size() != 1) {
        for (const std::string& m : dialogs.Messages())
            std::fprintf(stderr, "%s\n", m.c_str());
        return 1;
    }
    return bildn_bench::PrintPeakMemory();
}

double PeakKiB(const TempFolder& tmp, const std::string& image)
{
    const double kib = bildn_bench::ChildPeakKiB(tmp, {"--open", image});
    if (kib <= 0) {
        std::fprintf(stderr, "opening %s failed\n", image.c_str());
        std::exit(1);
    }
    return kib;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc == 3 && std::strcmp(argv[1], "--open") == 0) {
        QApplication app(argc, argv);
        return OpenChild(argv[2]);
    }

    TempFolder tmp;
    // A program folder of its own, filled as a first start fills it.
    const std::string home = tmp.File("home");
    std::filesystem::copy(KESTRAVA_SOURCE_DIR "/data", home, std::filesystem::copy_options::recursive);
    ::setenv("KESTRAVA_HOME", home.c_str(), 1);
    const std::string wide = tmp.File("wide.fit"), narrow = tmp.File("narrow.fit");
    MakeFits(wide, 1 << 20);
    MakeFits(narrow, 16000);

    std::vector<double> w, n;
    for (int round = 0; round < 3; ++round) {
        w.push_back(PeakKiB(tmp, wide));
        n.push_back(PeakKiB(tmp, narrow));
    }
    std::sort(w.begin(), w.end());
    std::sort(n.begin(), n.end());
    const double ratio = w[1] / n[1];
    std::printf("peak resident memory opening 1,048,576 x 1: min %.1f / median %.1f / max %.1f MB\n", w[0] / 1024,
                w[1] / 1024, w[2] / 1024);
    std::printf("peak resident memory opening    16,000 x 1: min %.1f / median %.1f / max %.1f MB\n", n[0] / 1024,
                n[1] / 1024, n[2] / 1024);
    std::printf("ratio of the medians %.3f (target at most 1.20): %s\n", ratio, ratio <= 1.2 ? "met" : "NOT met");
    return ratio <= 1.2 ? 0 : 1;
}
