#include "astrometry/ReportRows.h"

#include "astrometry/Foto.h"
#include "astrometry/OneStar.h"
#include "astrometry/StandardCoordinates.h"
#include "files/RightAscension.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"

#include <array>
#include <cmath>

namespace {

bool Between(long double low, long double v, long double high)
{
    return low < v && v < high;
}

bool Near(const TAStarOutput& entry, const TAStarOutputReport& row)
{
    constexpr long double dPos = 0.0006L, dDay = 0.0002L;
    // A pair on either side of 0 h is as near as any other.
    return std::fabs(RaDiff(row.RA, entry.RA)) < dPos && Between(entry.Dec - dPos, row.Dec, entry.Dec + dPos) &&
           entry.Year == row.Year && entry.Month == row.Month && Between(entry.Day - dDay, row.Day, entry.Day + dDay);
}

bool Same(const TAStarOutput& entry, const TAStarOutputReport& row)
{
    return row.RA == entry.RA && row.Dec == entry.Dec && row.Year == entry.Year && row.Month == entry.Month &&
           row.Day == entry.Day;
}

// Solves the 3 x 3 system m * x = r by elimination with pivoting; false when
// it is singular.
bool Solve3(std::array<std::array<long double, 3>, 3> m, std::array<long double, 3> r, std::array<long double, 3>& x)
{
    for (int c = 0; c < 3; ++c) {
        int p = c;
        for (int i = c + 1; i < 3; ++i)
            if (std::fabs(m[i][c]) > std::fabs(m[p][c]))
                p = i;
        if (!(std::fabs(m[p][c]) > 0))
            return false;
        std::swap(m[p], m[c]);
        std::swap(r[p], r[c]);
        for (int i = c + 1; i < 3; ++i) {
            const long double q = m[i][c] / m[c][c];
            for (int j = c; j < 3; ++j)
                m[i][j] -= q * m[c][j];
            r[i] -= q * r[c];
        }
    }
    for (int c = 2; c >= 0; --c) {
        long double s = r[c];
        for (int j = c + 1; j < 3; ++j)
            s -= m[c][j] * x[j];
        x[c] = s / m[c][c];
    }
    return std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2]);
}

// The first-order fit of the reference stars about (RA0, Dec0).
bool LinearFitAbout(const TFoto& foto, std::array<long double, 6>& k)
{
    std::array<std::array<long double, 3>, 3> n{};
    std::array<long double, 3> rx{}, ry{};
    int count = 0;
    for (const TStarEntry& entry : foto.Stars->StarList) {
        const TAStar& s = *entry.Star;
        if (s.Kind == 0)
            continue;
        long double xi, eta;
        const bool ok = foto.DriftScan != 0 ? EqustdDriftScan(foto.RA0, foto.Dec0, s.RA, s.Dec, xi, eta)
                                            : Equstd(foto.RA0, foto.Dec0, s.RA, s.Dec, xi, eta);
        if (!ok)
            return false;
        const long double v[3] = {s.XMm, s.YMm, 1};
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                n[i][j] += v[i] * v[j];
            rx[i] += v[i] * xi;
            ry[i] += v[i] * eta;
        }
        ++count;
    }
    std::array<long double, 3> x{}, y{};
    if (count < 3 || !Solve3(n, rx, x) || !Solve3(n, ry, y))
        return false;
    k = {x[0], x[1], x[2], y[0], y[1], y[2]};
    return true;
}

// The plate's constants act on its own offsets, measured from the pixel
// (Width div 2, Height div 2); the window's model measures from (Width * 0.5,
// Height * 0.5), half a pixel away in each odd axis. Both offsets are affine
// in the pixel, so the constants are carried over to the model's offsets
// exactly and a pixel has the same position in both. Left as they are when
// the model's pixel sizes give no offsets.
void ToModelOffsets(const TFoto& foto, TOneStar model, std::array<long double, 6>& k)
{
    model.DriftAxes = foto.DriftScan;
    // The plate's offsets of the pixel at the model's offsets (X, Y).
    auto plate = [&](long double X, long double Y) {
        model.MmToPixel(X, Y);
        std::array<long double, 2> p{};
        foto.PixelToMm(X, Y, p[0], p[1]);
        return p;
    };
    const auto o = plate(0, 0), ux = plate(1, 0), uy = plate(0, 1);
    std::array<long double, 6> m{};
    for (int row = 0; row < 2; ++row) {
        const long double* r = &k[static_cast<size_t>(3 * row)];
        long double* out = &m[static_cast<size_t>(3 * row)];
        out[0] = r[0] * (ux[0] - o[0]) + r[1] * (ux[1] - o[1]);
        out[1] = r[0] * (uy[0] - o[0]) + r[1] * (uy[1] - o[1]);
        out[2] = r[0] * o[0] + r[1] * o[1] + r[2];
    }
    for (const long double v : m)
        if (!std::isfinite(v))
            return;
    k = m;
}

} // namespace

void AssignToReportList(TFoto& foto, TReportList& list, const std::string& imageFile)
{
    for (const TOutputEntry& out : foto.Stars->OutputList) {
        const TAStarOutput& entry = *out.Star;
        if (entry.Kind != 0 || out.Name == "Center")
            continue;
        bool found = false;
        for (size_t j = 0; j < list.size() && !found; ++j) {
            const TAStarOutputReport& row = *list[j];
            if (Same(entry, row)) {
                found = true;
            } else if (Near(entry, row)) {
                auto fresh = std::make_shared<TAStarOutputReport>();
                fresh->Assign(entry, out.Name, imageFile);
                list[j] = std::move(fresh);
                kp::ShowMessage(" Object in report list Nr: " + kp::IntToStr(static_cast<int64_t>(j)) +
                                " replaced by the same object but new calculated " + out.Name + " from image " +
                                imageFile);
                found = true;
            }
        }
        if (!found) {
            auto fresh = std::make_shared<TAStarOutputReport>();
            fresh->Assign(entry, out.Name, imageFile);
            list.push_back(std::move(fresh));
            kp::ShowMessage(" Object added to report list : " + out.Name + " from image " + imageFile);
        }
    }
}

void AssignToOneStar(TFoto& foto, TOneStar& star)
{
    // The linear constants belong to the tangent point they were fitted
    // about, which the solution has since moved to the computed centre.
    std::array<long double, 6> k{foto.a, foto.b, foto.c, foto.d, foto.e, foto.f};
    LinearFitAbout(foto, k);
    ToModelOffsets(foto, star, k);
    star.SetPlateSolution(k[0], k[1], k[2], k[3], k[4], k[5], foto.RA0, foto.Dec0, foto.DriftScan, 1);
}
