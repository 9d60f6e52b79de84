// Synthetic bands of pixels for the measuring tests.
#pragma once
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace kt {

struct Band {
    int width;
    int height;
    std::vector<uint16_t> pixels;

    Band(int w, int h, int level = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h, uint16_t(level)) {}
    uint16_t& at(int c, int r) { return pixels[static_cast<size_t>(r) * width + c]; }
    int size() const { return static_cast<int>(pixels.size()); }

    // Adds amplitude * exp(-((c-x)^2 + (r-y)^2) / w^2), sampled at pixel centres.
    void AddGaussian(double x, double y, double amplitude, double w)
    {
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) {
                const double v = at(c, r) + amplitude * std::exp(-((c - x) * (c - x) + (r - y) * (r - y)) / (w * w));
                at(c, r) = static_cast<uint16_t>(std::lround(v < 65535 ? v : 65535));
            }
    }

    // Gaussian noise of sigma on every pixel, the same for a seed on every
    // platform (Box-Muller on the engine's own numbers).
    void AddNoise(double sigma, uint32_t seed)
    {
        std::mt19937 engine(seed);
        auto uniform = [&engine] { return (engine() + 0.5) / 4294967296.0; };
        for (uint16_t& p : pixels) {
            const double g = std::sqrt(-2 * std::log(uniform())) * std::cos(2 * M_PI * uniform());
            const double v = std::lround(p + sigma * g);
            p = static_cast<uint16_t>(v < 0 ? 0 : v > 65535 ? 65535 : v);
        }
    }
};

} // namespace kt
