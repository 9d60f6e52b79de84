// From a key press to the new page's pixels on screen, in two programs that
// each run on a virtual display of their own, paired in turns (run by
// bench/key_to_picture.sh):
//   bench_key_to_picture --make-fits PATH
//       writes the 4096 x 50,000 FITS strip both programs page through;
//   bench_key_to_picture OURS_DISPLAY PEER_DISPLAY PAIRS
//       pages both forwards, PAIRS times each: on ours "&GoTo_Image" is opened
//       (Alt+G, untimed, until its menu is on screen) and "&up" pressed (U);
//       on the peer Page Down (bound to a pan of one page). Each page is timed
//       from the key press until three lines across the picture have all
//       changed on the display (read back with XGetImage), and the median of
//       the pairs' ratios is printed with a verdict against 0.7;
//   bench_key_to_picture --reference DISPLAY FILE
//       once the screen has been still for a second, keeps three lines across
//       the picture on it (the rows of most distinct colours) in FILE;
//   bench_key_to_picture --until DISPLAY FILE
//       waits until those lines are on the screen and prints the time of day
//       then, in nanoseconds (for bench/start_time.sh).
#include "bildn_fixture.h"
#include "paired.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstring>
#include <ctime>

namespace {

using Clock = std::chrono::steady_clock;

struct Screen {
    Display* dpy = nullptr;
    Window root = 0;
    int width = 0, height = 0;

    explicit Screen(const char* name)
    {
        dpy = XOpenDisplay(name);
        if (!dpy) {
            std::fprintf(stderr, "cannot open display %s\n", name);
            std::exit(1);
        }
        root = DefaultRootWindow(dpy);
        width = DisplayWidth(dpy, DefaultScreen(dpy));
        height = DisplayHeight(dpy, DefaultScreen(dpy));
    }

    // The 32-bit pixels of a w x h part of the screen.
    std::vector<uint32_t> Grab(int x, int y, int w, int h) const
    {
        XImage* im = XGetImage(dpy, root, x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
        if (!im || im->bits_per_pixel != 32) {
            std::fprintf(stderr, "cannot read the screen back (32 bits a pixel)\n");
            std::exit(1);
        }
        std::vector<uint32_t> p(size_t(w) * h);
        for (int r = 0; r < h; ++r)
            std::memcpy(p.data() + size_t(r) * w, im->data + size_t(r) * im->bytes_per_line, size_t(w) * 4);
        XDestroyImage(im);
        return p;
    }
    std::vector<uint32_t> Whole() const { return Grab(0, 0, width, height); }

    void Key(KeySym sym, bool down) { XTestFakeKeyEvent(dpy, XKeysymToKeycode(dpy, sym), down ? True : False, 0); }
    void Press(std::initializer_list<KeySym> chord)
    {
        for (KeySym k : chord)
            Key(k, true);
        for (auto k = chord.end(); k != chord.begin();)
            Key(*--k, false);
        XFlush(dpy);
    }

    // Waits until the screen has changed from `before` and then stays as it
    // is for a tenth of a second; false after 10 s.
    bool Settle(const std::vector<uint32_t>& before) const
    {
        const auto end = Clock::now() + std::chrono::seconds(10);
        std::vector<uint32_t> last = Whole();
        while (last == before && Clock::now() < end)
            last = Whole();
        auto stable = Clock::now();
        while (Clock::now() < end) {
            std::vector<uint32_t> now = Whole();
            if (now != last) {
                last = std::move(now);
                stable = Clock::now();
            } else if (Clock::now() - stable > std::chrono::milliseconds(100)) {
                return true;
            }
        }
        return false;
    }
};

// The lines the timing watches: three rows across the part of the screen
// that a page changed, within the columns it changed.
struct Probe {
    int x = 0, w = 0;
    int rows[3] = {};
};

Probe FindPicture(const Screen& s, const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    std::vector<int> changed(size_t(s.height), 0);
    int x0 = s.width, x1 = -1;
    for (int y = 0; y < s.height; ++y) {
        int n = 0;
        for (int x = 0; x < s.width; ++x)
            n += a[size_t(y) * s.width + x] != b[size_t(y) * s.width + x];
        changed[size_t(y)] = n > s.width / 4;
    }
    int best0 = 0, best1 = 0;
    for (int y = 0; y < s.height;) {
        int e = y;
        while (e < s.height && changed[size_t(e)])
            ++e;
        if (e - y > best1 - best0) {
            best0 = y;
            best1 = e;
        }
        y = e + 1;
    }
    if (best1 - best0 < 100) {
        std::fprintf(stderr, "a page changed no picture on the screen (%d lines)\n", best1 - best0);
        std::exit(1);
    }
    for (int y = best0; y < best1; ++y)
        for (int x = 0; x < s.width; ++x)
            if (a[size_t(y) * s.width + x] != b[size_t(y) * s.width + x]) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
            }
    Probe p;
    p.x = x0;
    p.w = x1 - x0 + 1;
    const int h = best1 - best0;
    p.rows[0] = best0 + h / 5;
    p.rows[1] = best0 + h / 2;
    p.rows[2] = best0 + 4 * h / 5;
    std::printf("  picture on %s: columns %d..%d, lines %d..%d\n", DisplayString(s.dpy), x0, x1, best0, best1 - 1);
    return p;
}

// One program on its display.
struct Side {
    Screen screen;
    bool menu; // ours: the page command is in a menu
    Probe probe;

    Side(const char* display, bool m) : screen(display), menu(m) {}

    void OpenMenu()
    {
        if (!menu)
            return;
        const std::vector<uint32_t> before = screen.Whole();
        screen.Press({XK_Alt_L, XK_g});
        if (!screen.Settle(before)) {
            std::fprintf(stderr, "the menu did not open on %s\n", DisplayString(screen.dpy));
            std::exit(1);
        }
    }
    void PageKey() { screen.Press({menu ? KeySym(XK_u) : KeySym(XK_Next)}); }

    // An untimed page that shows where the picture is, once the program has
    // drawn its first picture (the screen still for half a second).
    void Locate()
    {
        std::vector<uint32_t> last = screen.Whole();
        for (auto still = Clock::now(); Clock::now() - still < std::chrono::milliseconds(500);) {
            std::vector<uint32_t> now = screen.Whole();
            if (now != last) {
                last = std::move(now);
                still = Clock::now();
            }
        }
        OpenMenu();
        const std::vector<uint32_t> before = screen.Whole();
        PageKey();
        if (!screen.Settle(before)) {
            std::fprintf(stderr, "no page on %s\n", DisplayString(screen.dpy));
            std::exit(1);
        }
        probe = FindPicture(screen, before, screen.Whole());
    }

    // Seconds from the key press until each watched line has changed in at
    // least nine pixels of ten.
    double Page()
    {
        OpenMenu();
        std::vector<uint32_t> before[3];
        for (int k = 0; k < 3; ++k)
            before[k] = screen.Grab(probe.x, probe.rows[k], probe.w, 1);
        const auto t0 = Clock::now();
        PageKey();
        bool done[3] = {false, false, false};
        for (;;) {
            bool all = true;
            for (int k = 0; k < 3; ++k) {
                if (!done[k]) {
                    const std::vector<uint32_t> now = screen.Grab(probe.x, probe.rows[k], probe.w, 1);
                    int n = 0;
                    for (size_t i = 0; i < now.size(); ++i)
                        n += now[i] != before[k][i];
                    done[k] = n * 10 >= probe.w * 9;
                }
                all &= done[k];
            }
            const double s = std::chrono::duration<double>(Clock::now() - t0).count();
            if (all)
                return s;
            if (s > 10) {
                std::fprintf(stderr, "the page did not show on %s within 10 s\n", DisplayString(screen.dpy));
                std::exit(1);
            }
        }
    }
};

// The lines of a picture kept by --reference.
struct Reference {
    Probe probe;
    std::vector<uint32_t> lines[3];
};

int DistinctColours(const uint32_t* row, int w)
{
    std::vector<uint32_t> v(static_cast<size_t>(w));
    std::memcpy(v.data(), row, size_t(w) * 4);
    std::sort(v.begin(), v.end());
    return static_cast<int>(std::unique(v.begin(), v.end()) - v.begin());
}

int KeepReference(const char* display, const std::string& path)
{
    Screen s(display);
    std::vector<uint32_t> last = s.Whole();
    const auto end = Clock::now() + std::chrono::seconds(60);
    for (auto still = Clock::now(); Clock::now() - still < std::chrono::seconds(1);) {
        std::vector<uint32_t> now = s.Whole();
        if (now != last) {
            last = std::move(now);
            still = Clock::now();
        }
        if (Clock::now() > end) {
            std::fprintf(stderr, "the screen did not come to rest\n");
            return 1;
        }
    }
    // The picture's rows are those of many colours; the program's own parts have few.
    std::vector<int> rows;
    for (int y = 0; y < s.height; ++y)
        if (DistinctColours(last.data() + size_t(y) * s.width, s.width) >= 32)
            rows.push_back(y);
    if (rows.size() < 50) {
        std::fprintf(stderr, "no picture on the screen\n");
        return 1;
    }
    // The lower half of the picture: the window list pops up at its top.
    Reference r;
    r.probe.x = 0;
    r.probe.w = s.width;
    const size_t n = rows.size();
    r.probe.rows[0] = rows[n / 2];
    r.probe.rows[1] = rows[n * 13 / 20];
    r.probe.rows[2] = rows[n * 4 / 5];
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 1;
    std::fwrite(&r.probe, sizeof r.probe, 1, f);
    for (int k = 0; k < 3; ++k)
        std::fwrite(last.data() + size_t(r.probe.rows[k]) * s.width, 4, size_t(s.width), f);
    std::fclose(f);
    return 0;
}

int WaitForReference(const char* display, const std::string& path)
{
    Screen s(display);
    Reference r;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f || std::fread(&r.probe, sizeof r.probe, 1, f) != 1 || r.probe.w != s.width) {
        std::fprintf(stderr, "no reference in %s\n", path.c_str());
        return 1;
    }
    for (auto& line : r.lines) {
        line.resize(size_t(s.width));
        if (std::fread(line.data(), 4, line.size(), f) != line.size())
            return 1;
    }
    std::fclose(f);
    const auto end = Clock::now() + std::chrono::seconds(30);
    for (;;) {
        bool all = true;
        for (int k = 0; k < 3 && all; ++k) {
            const std::vector<uint32_t> now = s.Grab(r.probe.x, r.probe.rows[k], r.probe.w, 1);
            int same = 0;
            for (size_t i = 0; i < now.size(); ++i)
                same += now[i] == r.lines[k][i];
            all = same * 20 >= r.probe.w * 19;
        }
        if (all)
            break;
        if (Clock::now() > end) {
            std::fprintf(stderr, "the picture did not show within 30 s\n");
            return 1;
        }
    }
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    std::printf("%lld\n", static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--make-fits") == 0) {
        // The cards the image window asks for when they are missing, so that it opens without a question.
        using bildn_bench::Card;
        bildn_bench::MakeFits(argv[2], bildn_bench::Height,
                              Card("DATE-OBS= '2024-03-01T22:00:00'") + Card("EXPTIME =                 25.0") +
                                  Card("FOCALLEN=               1000.0"));
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--reference") == 0)
        return KeepReference(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "--until") == 0)
        return WaitForReference(argv[2], argv[3]);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s --make-fits PATH | OURS_DISPLAY PEER_DISPLAY PAIRS\n", argv[0]);
        return 2;
    }
    Side ours(argv[1], true), peer(argv[2], false);
    ours.Locate();
    peer.Locate();
    const int pairs = std::max(1, std::atoi(argv[3]));
    const paired::TFigure f = paired::PairsOf(
        pairs, [&] { return ours.Page(); }, [&] { return peer.Page(); });
    return paired::Verdict("key press to the next page on screen, ours (Alt+G U) / DS9 (Page Down, pan of one page)", f,
                           0.7)
               ? 0
               : 1;
}
