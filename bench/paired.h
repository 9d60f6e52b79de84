// Ours and its peer timed in pairs: each pair runs both once, back to back,
// alternating which goes first, so that a burst of load from other jobs falls
// on both sides of a pair; the figure is the median of the pairs' ratios.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace paired {

struct TFigure {
    double ratio = 0;          // median of the pairs' ratios
    double low = 0, high = 0;  // their least and greatest
    double ours = 0, peer = 0; // median seconds of each side
    int pairs = 0;
};

inline double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// ours() and peer() each run their side once and return the seconds it took
// as they measured it.
template <class Ours, class Peer> TFigure PairsOf(int pairs, Ours&& ours, Peer&& peer)
{
    std::vector<double> a, b, r;
    for (int k = 0; k < pairs; ++k) {
        double x = 0, y = 0;
        if (k % 2 == 0) {
            x = ours();
            y = peer();
        } else {
            y = peer();
            x = ours();
        }
        a.push_back(x);
        b.push_back(y);
        r.push_back(x / y);
    }
    TFigure f;
    f.pairs = pairs;
    f.ours = Median(a);
    f.peer = Median(b);
    f.ratio = Median(r);
    if (!r.empty()) {
        f.low = *std::min_element(r.begin(), r.end());
        f.high = *std::max_element(r.begin(), r.end());
    }
    return f;
}

// Each side timed by the clock; between() runs untimed after each side (a
// cache flush, a file removed).
template <class Ours, class Peer, class Between> TFigure Pairs(int pairs, Ours&& ours, Peer&& peer, Between&& between)
{
    auto timed = [&](auto& side) {
        return [&] {
            const auto t0 = std::chrono::steady_clock::now();
            side();
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            between();
            return s;
        };
    };
    return PairsOf(pairs, timed(ours), timed(peer));
}

template <class Ours, class Peer> TFigure Pairs(int pairs, Ours&& ours, Peer&& peer)
{
    return Pairs(pairs, ours, peer, [] {});
}

// "ours 3.100 ms, peer 1.000 ms (medians), ratio 3.100 (median of 101 pairs, 2.9 to 4.2)"
inline std::string Text(const TFigure& f, double unit = 1e3, const char* unitName = "ms")
{
    char b[200];
    std::snprintf(b, sizeof b, "ours %.3f %s, peer %.3f %s (medians), ratio %.3f (median of %d pairs, %.3f to %.3f)",
                  f.ours * unit, unitName, f.peer * unit, unitName, f.ratio, f.pairs, f.low, f.high);
    return b;
}

// Prints a target's verdict after the figure; true when met.
inline bool Verdict(const char* what, const TFigure& f, double target, double unit = 1e3, const char* unitName = "ms")
{
    const bool met = f.ratio <= target;
    std::printf("%s: %s (target at most %.2f): %s\n", what, Text(f, unit, unitName).c_str(), target,
                met ? "met" : "NOT met");
    return met;
}

// The machine's load averages, as uptime gives them, for the figures' record.
inline void PrintLoad(const char* when)
{
    char b[128] = {};
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (!std::fgets(b, sizeof b, f))
            b[0] = 0;
        std::fclose(f);
    }
    std::printf("load average %s: %s", when, b[0] ? b : "unknown\n");
}

} // namespace paired
