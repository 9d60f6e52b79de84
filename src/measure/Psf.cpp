#include "measure/Psf.h"

#include "measure/LsqSystem.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace {

const char* const kStartOutside =
    "Error in PSF-Fit , ((x0 - half_size) + (y0 - half_size) * width > GroeseTeilRohBildPix)";
const char* const kPixelOutside = "Error in PSF-Fit , (start+i + j * width > GroeseTeilRohBildPix)";

// The last centre step of a fit that has settled, pixels.
constexpr double kConverged = 0.05;

struct LsqFree {
    void operator()(LsqSystem* s) const { LsqDelete(s); }
};

bool AllFinite(const double* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

// Background and amplitude that fit the window best for the starting centre
// and width, a linear least-squares problem of two unknowns. Starting from no
// background and the peak as amplitude sends the first steps of a faint star's
// fit more than a pixel away. Left as they are when the window has no shape.
void StartLevels(const uint16_t* px, long long start, int width, int box, const std::vector<double>& ex,
                 const std::vector<double>& ey, double& B, double& A)
{
    double n = 0, sg = 0, sgg = 0, sv = 0, sgv = 0;
    for (int i = 0; i < box; ++i)
        for (int j = 0; j < box; ++j) {
            const double g = ex[static_cast<size_t>(i)] * ey[static_cast<size_t>(j)];
            const double v = px[start + i + static_cast<long long>(j) * width];
            n += 1;
            sg += g;
            sgg += g * g;
            sv += v;
            sgv += g * v;
        }
    const double det = n * sgg - sg * sg;
    if (!(std::fabs(det) > 1e-12 * n * sgg))
        return;
    B = (sgg * sv - sg * sgv) / det;
    A = (n * sgv - sg * sv) / det;
}

} // namespace

int PsfFit(const PsfImagePart* part, PsfStarPos* pos, int box)
{
    const int half = box / 2;
    double w = 2.0;
    double B = 0.0;
    double A = 0.0;
    double lastStep = 0.0;
    pos->Amplitude = -1;
    if (box < 1)
        return -1;
    const long long size = part->GroeseTeilRohBildPix;
    const int width = part->Width;
    std::vector<double> ex(static_cast<size_t>(box));
    std::vector<double> ey(static_cast<size_t>(box));
    std::vector<double> dx(static_cast<size_t>(box));
    std::vector<double> dy(static_cast<size_t>(box));

    for (int iter = 0; iter < 10; ++iter) {
        if (!std::isfinite(pos->X) || !std::isfinite(pos->Y) || std::fabs(pos->X) > INT_MAX / 2 ||
            std::fabs(pos->Y) > INT_MAX / 2)
            return -1;
        // The window is centred on the pixel nearest the current centre; one
        // pixel right of and below the truncated centre would leave a faint
        // star's light at the window's edge.
        int cx = static_cast<int>(std::floor(pos->X + 0.5));
        int cy = static_cast<int>(std::floor(pos->Y + 0.5));
        if (cx < half)
            cx = half;
        if (cy < half)
            cy = half;
        if (cx > width - half - 1)
            cx = width - half - 1;
        if (cy > part->Height - half - 1)
            cy = part->Height - half - 1;

        std::unique_ptr<LsqSystem, LsqFree> sys(LsqCreate(5));
        if (!sys)
            return -1;
        // A window wider or higher than the band cannot be moved inside it.
        const long long start = static_cast<long long>(cy - half) * width + (cx - half);
        if (start >= size || start < 0 || cx - half < 0 || cy - half < 0 || cx - half + box > width ||
            cy - half + box > part->Height || !part->Pixels) {
            kp::ShowMessage(kStartOutside);
            return -1;
        }
        const uint16_t* px = part->Pixels;
        if (start + (box - 1) + static_cast<long long>(box - 1) * width >= size) {
            kp::ShowMessage(kPixelOutside);
            return -1;
        }
        // The peak as amplitude stays the start only for a window without shape.
        if (iter == 0) {
            int peak = 0;
            for (int i = 0; i < box; ++i)
                for (int j = 0; j < box; ++j) {
                    const int v = px[start + i + static_cast<long long>(j) * width];
                    if (v > peak)
                        peak = v;
                }
            A = peak;
        }
        const double w2 = w * w;
        const double w3 = w2 * w;
        for (int i = 0; i < box; ++i) {
            dx[static_cast<size_t>(i)] = (cx - half + i) - pos->X;
            ex[static_cast<size_t>(i)] = std::exp(-dx[static_cast<size_t>(i)] * dx[static_cast<size_t>(i)] / w2);
            dy[static_cast<size_t>(i)] = (cy - half + i) - pos->Y;
            ey[static_cast<size_t>(i)] = std::exp(-dy[static_cast<size_t>(i)] * dy[static_cast<size_t>(i)] / w2);
        }
        if (iter == 0)
            StartLevels(px, start, width, box, ex, ey, B, A);
        int counted = 0;
        for (int i = 0; i < box; ++i) {
            for (int j = 0; j < box; ++j) {
                const int v = px[start + i + static_cast<long long>(j) * width];
                if (v >= part->Saturation)
                    continue;
                const double di = dx[static_cast<size_t>(i)];
                const double dj = dy[static_cast<size_t>(j)];
                const double g = ex[static_cast<size_t>(i)] * ey[static_cast<size_t>(j)];
                const double r = A * g + B - v;
                const double coef[5] = {1.0, g, 2.0 * A * di * g / w2, 2.0 * A * dj * g / w2,
                                        2.0 * A * (di * di + dj * dj) * g / w3};
                LsqAddEquation(sys.get(), -r, 1.0, coef);
                ++counted;
            }
        }
        double d[5];
        const int solved = LsqSolve(sys.get(), d);
        sys.reset();
        if (counted < box * box || solved != 0)
            return -1;
        // A diverging step is refused before it reaches the window placement.
        if (!AllFinite(d, 5))
            return -1;
        // A centre step of more than a pixel, which a faint star's noise gives
        // when the start is a pixel off, is shortened to one pixel, the whole
        // step with it, rather than ending the fit; a fit that is still moving
        // at the end fails below.
        const double centreStep = std::max(std::fabs(d[2]), std::fabs(d[3]));
        if (centreStep > 1.0)
            for (double& v : d)
                v /= centreStep;
        lastStep = std::min(centreStep, 1.0);
        B += d[0];
        A += d[1];
        pos->X += d[2];
        pos->Y += d[3];
        const double limit = 0.1 * w;
        double step = d[4];
        if (step > limit)
            step = limit;
        if (step < -limit)
            step = -limit;
        w += step;
    }
    if (lastStep > kConverged)
        return -1;
    if (part->MaxBackground != 0 && B > part->MaxBackground)
        return -1;
    const double amplitude = 100.0 * A;
    if (!std::isfinite(amplitude) || std::fabs(amplitude) >= static_cast<double>(INT_MAX))
        return -1;
    pos->Amplitude = static_cast<int>(amplitude);
    return 0;
}
