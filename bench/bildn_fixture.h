// Shared parts of the pixel-image benchmarks: a 4096 x 50,000 drift scan
// (400 MB) written at run time into a temporary folder, as SBIG or FITS, and
// the timing of ours and its peer in turns, so that each figure is printed as
// a ratio against its peer from the same run.
#pragma once
#include "files/FileInfo.h"
#include "platform/File.h"
#include "platform/Process.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace bildn_bench {

constexpr int Width = 4096;
constexpr int Height = 50000;
// The image window's band: at most 3,600,000 pixels of whole rows.
constexpr int BandRows = 3600000 / Width;

inline uint16_t Value(uint64_t i)
{
    // Sky-like values: a background near 1000 with noise, and every value now and then.
    uint64_t x = i * 0x9E3779B97F4A7C15ull;
    x ^= x >> 29;
    return static_cast<uint16_t>((x & 0xFFF) == 0 ? x >> 40 : 900 + ((x >> 20) & 0xFF));
}

class TempFolder {
public:
    TempFolder()
    {
        std::string t = (std::filesystem::temp_directory_path() / "kestrava-bench-XXXXXX").string();
        if (!::mkdtemp(t.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        path_ = t;
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Writes the rows through a buffer of a few MB: the generator holds no image.
inline bool WriteRows(kp::TFile& f, int64_t offset, bool fits, int height = Height)
{
    std::vector<uint8_t> rows(static_cast<size_t>(Width) * 2 * 256);
    uint64_t i = 0;
    for (int r = 0; r < height; r += 256) {
        const int n = std::min(256, height - r);
        for (int k = 0; k < n * Width; ++k, ++i) {
            const uint16_t v = Value(i);
            const uint16_t s = fits ? static_cast<uint16_t>(v - 32768) : v;
            rows[2 * k] = static_cast<uint8_t>(fits ? s >> 8 : s & 0xFF);
            rows[2 * k + 1] = static_cast<uint8_t>(fits ? s & 0xFF : s >> 8);
        }
        const size_t bytes = static_cast<size_t>(n) * Width * 2;
        if (!f.WriteExactAt(offset, rows.data(), bytes))
            return false;
        offset += static_cast<int64_t>(bytes);
    }
    return true;
}

inline void MakeSbig(const std::string& path, int rampStart = 510, int height = Height)
{
    TFileInfo fi;
    fi.SetWidth(Width);
    fi.SetHeight(height);
    fi.SetExposure(25500);
    fi.SetSecondsPerLine(0.5);
    fi.SetRampStart(rampStart);
    kp::TFile f;
    if (fi.WriteFileInfo(path, 1) != 0 || !f.Open(path, kp::TFile::Mode::ReadWrite) ||
        !WriteRows(f, TFileInfo::SbigHeaderSize, false, height)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

inline std::string Card(std::string text)
{
    text.resize(80, ' ');
    return text;
}

// cards: more header cards, 80 characters each, before END.
inline void MakeFits(const std::string& path, int height = Height, const std::string& cards = {})
{
    const std::string rows = std::to_string(height);
    std::string h = Card("SIMPLE  =                    T") + Card("BITPIX  =                   16") +
                    Card("NAXIS   =                    2") + Card("NAXIS1  =                 4096") +
                    Card("NAXIS2  = " + std::string(20 - rows.size(), ' ') + rows) +
                    Card("BZERO   =                32768") + Card("BSCALE  =                    1") + cards +
                    Card("END");
    h.resize(2880, ' ');
    kp::TFile f;
    if (!f.Open(path, kp::TFile::Mode::Create) || !f.WriteExact(h.data(), h.size()) ||
        !WriteRows(f, 2880, true, height)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    const int64_t size = f.Size();
    const std::string pad(static_cast<size_t>((2880 - size % 2880) % 2880), '\0');
    f.WriteExactAt(size, pad.data(), pad.size());
}

// Reads a file once so that every benchmark finds it in the page cache.
inline void Warm(const std::string& path)
{
    kp::TFile f;
    std::vector<char> b(8 << 20);
    if (!f.Open(path, kp::TFile::Mode::Read))
        return;
    for (int64_t at = 0; f.ReadAt(at, b.data(), b.size()) > 0; at += static_cast<int64_t>(b.size())) {
    }
}

// Times ours and the peer in turns, rounds times each, so that a change of
// load on the machine falls on both; the medians, in seconds.
struct Medians {
    double ours = 0, peer = 0;
};

template <class Ours, class Peer, class Between> Medians Alternate(int rounds, Ours ours, Peer peer, Between between)
{
    std::vector<double> a, b;
    auto time = [](auto& f) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    for (int i = 0; i < rounds; ++i) {
        // Each goes first in every other round.
        if (i % 2 == 0) {
            a.push_back(time(ours));
            between();
            b.push_back(time(peer));
            between();
        } else {
            b.push_back(time(peer));
            between();
            a.push_back(time(ours));
            between();
        }
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return {a[a.size() / 2], b[b.size() / 2]};
}

// The median of values.
inline double Middle(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The rounds of one figure of ours against a peer that do the same file work:
// one untimed round of each side (a first read of a file, or a write after the
// last figure falling on neither side's timed rounds), then rounds that time
// both back to back, each side first in every other round, so that a change of
// load falls on both of a pair. between() runs, untimed, before the first side
// and after each.
struct Rounds {
    Medians times;              // each side's median seconds
    std::vector<double> ratios; // ours / peer of each round, sorted
    std::vector<double> ours, peer;
};

template <class Ours, class Peer, class Between> Rounds InTurns(int rounds, Ours ours, Peer peer, Between between)
{
    between();
    ours();
    between();
    peer();
    between();
    Rounds r;
    for (int i = 0; i < rounds; ++i) {
        Medians pair;
        if (i % 2 == 0) {
            pair = Alternate(1, ours, peer, between);
        } else {
            const Medians swapped = Alternate(1, peer, ours, between);
            pair = {swapped.peer, swapped.ours};
        }
        r.ours.push_back(pair.ours);
        r.peer.push_back(pair.peer);
        r.ratios.push_back(pair.ours / pair.peer);
    }
    std::sort(r.ratios.begin(), r.ratios.end());
    r.times = {Middle(r.ours), Middle(r.peer)};
    return r;
}

// "name, what / cp: medians ... s against ... s<more>; median of N paired
// ratios ... (... to ...) (target at most ...): met"; true when met.
inline bool PrintRounds(const std::string& name, const char* what, const Rounds& r, double target,
                        const std::string& more = {})
{
    const double ratio = r.ratios[r.ratios.size() / 2];
    std::printf("%s, %s / cp: medians %.3f s against %.3f s%s; median of %zu paired ratios %.3f (%.3f to %.3f) "
                "(target at most %.2f): %s\n",
                name.c_str(), what, r.times.ours, r.times.peer, more.c_str(), r.ratios.size(), ratio, r.ratios.front(),
                r.ratios.back(), target, ratio <= target ? "met" : "NOT met");
    return ratio <= target;
}

// One benchmark of one run per figure, timed in seconds, named prefix + the
// figure's name; runs those that the command line picks (--benchmark_filter).
template <class Figure>
void RunFigures(int* argc, char** argv, const std::string& prefix, std::vector<Figure>& figures,
                void (*run)(benchmark::State&, Figure*))
{
    for (Figure& fig : figures)
        benchmark::RegisterBenchmark((prefix + fig.name).c_str(), run, &fig)->Unit(benchmark::kSecond)->Iterations(1);
    benchmark::Initialize(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

// Drops a file's pages from the page cache (the cold rounds).
inline void DropFromCache(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// Runs an outside program (cp, sync); the benchmark ends when it fails.
inline void Run(const char* program, const std::vector<std::string>& args)
{
    if (!kp::RunAndWait(program, args).ok()) {
        std::fprintf(stderr, "%s failed\n", program);
        std::exit(1);
    }
}

// Keeps the median real time of each benchmark (seconds), by name and arguments ("BM_Step/4").
class MedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.aggregate_name == "median")
                seconds[r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args)] =
                    r.real_accumulated_time / static_cast<double>(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

// Prints this process's "VmHWM:" line (its peak resident memory) for the
// parent to read; 0 on success.
inline int PrintPeakMemory()
{
    // /proc files report no size: read what is there.
    kp::TFile f;
    std::string status(65536, '\0');
    const int64_t got =
        f.Open("/proc/self/status", kp::TFile::Mode::Read) ? f.ReadAt(0, status.data(), status.size()) : -1;
    if (got <= 0)
        return 1;
    status.resize(static_cast<size_t>(got));
    const size_t at = status.find("VmHWM:");
    if (at == std::string::npos)
        return 1;
    std::printf("%s\n", status.substr(at, status.find('\n', at) - at).c_str());
    return 0;
}

// Runs this program again with args, as a child of its own, and takes the
// VmHWM that it prints (PrintPeakMemory), in KiB; -1 when it failed, with the
// child's errors shown.
inline double ChildPeakKiB(const TempFolder& tmp, const std::vector<std::string>& args)
{
    const std::string out = tmp.File("rss.txt"), err = tmp.File("rss-err.txt");
    const kp::ProcessResult child =
        kp::RunAndWait(std::filesystem::read_symlink("/proc/self/exe").string(), args, "", out, err);
    std::string line;
    kp::ReadWholeFile(out, line);
    double kib = -1;
    const size_t digits = line.find_first_of("0123456789");
    if (child.ok() && digits != std::string::npos)
        std::from_chars(line.data() + digits, line.data() + line.size(), kib);
    if (kib <= 0) {
        std::string text;
        kp::ReadWholeFile(err, text);
        std::fprintf(stderr, "memory child failed (exit %d): %s\n", child.exitCode, text.c_str());
    }
    return kib;
}

inline bool PrintRatio(const std::string& what, double ours, double peer, double target)
{
    const double ratio = ours / peer;
    std::printf("%s: %.3f s against %.3f s, ratio %.3f (target at most %.2f): %s\n", what.c_str(), ours, peer, ratio,
                target, ratio <= target ? "met" : "NOT met");
    return ratio <= target;
}

} // namespace bildn_bench
