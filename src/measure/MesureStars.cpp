#include "measure/MesureStars.h"

#include "measure/Spline1.h"
#include "measure/ThinPlate.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

const std::string kGuard = "Error in mesureU1 >GroeseTeilRohBildPix, ";

constexpr int kMaxMove = 8;
// Methods 9 to 11 measure boxes below this side with their own tools.
constexpr int kToolBoxLimit = 30;
constexpr long double kMagnitudeFactor = 2.51189L;

// A result that is no number counts as moved, so it never passes as a position.
bool Moved(long double result, int start)
{
    return !(std::fabs(result - start) <= kMaxMove);
}

int Trunc(long double v)
{
    return static_cast<int>(v);
}

// The pixel nearest to a measured position, where the next box is centred:
// truncating would put the box half a pixel below and left of the star on
// average, and the sky in the box would pull the next centroid that way.
int Nearest(long double v)
{
    return static_cast<int>(std::floor(std::clamp(v, -1e9L, 1e9L) + 0.5L));
}

// Light in a measuring box below this many standard deviations of the sky's
// noise summed over the same pixels is no star: an empty box gives 5 sigma
// once in 3.5 million, so a catalogue run over thousands of empty places adds
// none of them, while a star that faint has a centroid error of a fifth of its
// width and is of little use as a position.
constexpr long double kMinSignificance = 5;

struct WeightSums {
    long double w = 0, iw = 0, jw = 0;
    void Add(int i, int j, int weight)
    {
        w += weight;
        iw += i * weight;
        jw += j * weight;
    }
};

} // namespace

TMesureStars::TMesureStars()
    : WorkBuffer(new long double[WorkBufferSize]()), Spline(new TSpline1), ThinPlate(new TThinPlate)
{
    PsfInput.Saturation = 50000;
}

TMesureStars::~TMesureStars() = default;

void TMesureStars::SetBand(const uint16_t* pixels, int width, int height, int firstLine, int pixelCount)
{
    Pixels = pixels;
    Width = width;
    Height = height;
    YOffset = firstLine;
    GroeseTeilRohBildPix = pixelCount;
}

// The brightest pixel of the box above offset (values below 1 count as 1 when
// atLeastOne); the first one found wins a tie.
void TMesureStars::FindPeak(const Box& b, int side, int offset, bool atLeastOne)
{
    PeakValue = 0;
    PeakCol = 0;
    PeakRow = 0;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            int q = Pix(b, i, j) - offset;
            if (atLeastOne && q < 1)
                q = 1;
            if (q > PeakValue) {
                PeakValue = q;
                PeakCol = i;
                PeakRow = j;
            }
        }
}

// A centroid (rx, ry) in band coordinates is taken only when it stays near
// the start (x, y); Y is then turned into an image line.
int TMesureStars::Accept(long double rx, long double ry, int x, int y, long double intensity, long double& X,
                         long double& Y, long double& I) const
{
    if (Moved(rx, x) || Moved(ry, y))
        return 0;
    X = rx;
    Y = ry + YOffset;
    I = intensity;
    return 1;
}

bool TMesureStars::PlaceBox(int x, int y, int side, Box& box) const
{
    const int half = side / 2;
    int left = x - half;
    if (left > Width - side)
        left = Width - side;
    if (left < 0)
        left = 0;
    int top = y - half;
    if (top < 0)
        top = 0;
    box = {left, top, side};
    if (!Pixels || Width < 1)
        return false;
    // Asks for a line and a few pixels of the band after the box's last pixel.
    const long long need = static_cast<long long>(side + top) * Width + side + left + 5;
    return need <= GroeseTeilRohBildPix;
}

// The light of the core of the box at (x, y), the middle 5 x 5 pixels (the
// whole box when it is smaller), against the sky of a ring around the box, as
// wide as the photometry's ring (at least 2 pixels) and cut at the band's
// edges. The core holds most of a star's light and a fifth of the sky noise
// of a box of 11, so a faint star stands out where the whole box would not.
// The ring's level and noise come from one pass clipped at 3 sigma, so that a
// neighbour in the ring does not raise them much.
bool TMesureStars::LightAboveSky(int x, int y) const
{
    if (!Pixels || Width < 1)
        return false;
    Box b, core;
    PlaceBox(x, y, BoxSize, b);
    PlaceBox(x, y, std::min(BoxSize, 5), core);
    const int rows = GroeseTeilRohBildPix / Width;
    const int ring = std::max(Annulus, 2);
    const int left = std::max(b.left - ring, 0), right = std::min(b.left + b.side + ring, Width);
    const int top = std::max(b.top - ring, 0), bottom = std::min(b.top + b.side + ring, rows);
    // Sums of whole pixels are exact in 64 bits, and quick.
    int64_t n = 0, s = 0, q = 0;
    auto sumRing = [&](int64_t lo, int64_t hi) {
        n = s = q = 0;
        for (int r = top; r < bottom; ++r) {
            const uint16_t* line = Pixels + static_cast<long long>(r) * Width;
            const bool boxRow = r >= b.top && r < b.top + b.side;
            for (int c = left; c < right; ++c) {
                if (boxRow && c == b.left) {
                    c = b.left + b.side - 1;
                    continue;
                }
                const int64_t v = line[c];
                if (v < lo || v > hi)
                    continue;
                ++n;
                s += v;
                q += v * v;
            }
        }
    };
    double level = 0, sigma = 0;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0)
            sumRing(0, 65535);
        else
            sumRing(static_cast<int64_t>(std::ceil(level - 3 * sigma)),
                    static_cast<int64_t>(std::floor(level + 3 * sigma)));
        if (n < 8)
            return false;
        // n * q and s * s leave 64 bits on the largest boxes the settings allow.
        const long double ln = static_cast<long double>(n), ls = static_cast<long double>(s);
        level = static_cast<double>(ls / ln);
        sigma = static_cast<double>(
            std::sqrt(std::max(ln * static_cast<long double>(q) - ls * ls, 0.0L) / (ln * (ln - 1))));
    }
    int64_t light = 0, pixels = 0;
    for (int r = core.top; r < core.top + core.side && r < rows; ++r)
        for (int c = core.left; c < core.left + core.side; ++c) {
            light += Pixels[static_cast<long long>(r) * Width + c];
            ++pixels;
        }
    // The noise of the core's sum and of the level taken from the ring.
    const double p = static_cast<double>(pixels);
    const double noise = sigma * std::sqrt(p + p * p / static_cast<double>(n));
    return static_cast<double>(light) - level * p > static_cast<double>(kMinSignificance) * noise;
}

// ---------------------------------------------------------------- Mesure

int TMesureStars::Mesure(int x, int y, long double& X, long double& Y, long double& I)
{
    PhotometryFlag = 0;
    if (PreCentre) {
        if (!SimpleBox(x, y, BoxSize + PreBoxGrow, X, Y, I))
            return 0;
        x = Nearest(X);
        y = Nearest(Y - YOffset);
    }
    int ok = 0;
    switch (MesureMethod) {
    case 1:
        ok = MesurePsf(x, y, X, Y, I);
        break;
    case 2:
        ok = mesure(x, y, X, Y, I);
        break;
    case 3:
        ok = MesureMethod3(x, y, X, Y, I);
        break;
    case 4:
        ok = MesureThreePasses(x, y, X, Y, I);
        break;
    case 5:
        ok = MesureNineMean(x, y, X, Y, I);
        break;
    case 6:
        ok = MesureNineWeighted(x, y, X, Y, I);
        break;
    case 7:
        ok = mesure1(x, y, X, Y, I);
        break;
    case 8:
        ok = mesure2(x, y, X, Y, I);
        break;
    case 9:
        ok = mesurespline(x, y, X, Y, I);
        break;
    case 10:
        ok = mesurethinplate(x, y, X, Y, I);
        break;
    case 11:
        ok = centroidnew(x, y, X, Y, I);
        break;
    default:
        ok = mesuresimple(x, y, X, Y, I);
        break;
    }
    if (!ok || !std::isfinite(X) || !std::isfinite(Y))
        return 0;
    if (!LightAboveSky(Nearest(X), Nearest(Y - YOffset)))
        return 0;
    if (UseAperturePhotometry) {
        if (!mesuremagaperture1(Nearest(X), Nearest(Y - YOffset), I))
            PhotometryFlag = 1;
    }
    if (I < 1) {
        I = 1;
        PhotometryFlag = 1;
    }
    if (IsReference && !PhotometryFlag) {
        RefIntensitySum += I;
        RefCount += 1;
    }
    if (CountBatch)
        BatchCount += 1;
    return 1;
}

// ---------------------------------------------------------------- methods 0, 2 to 8

int TMesureStars::mesuresimple(int x, int y, long double& X, long double& Y, long double& I)
{
    return SimpleBox(x, y, BoxSize, X, Y, I);
}

int TMesureStars::SimpleBox(int x, int y, int side, long double& X, long double& Y, long double& I)
{
    X = 0;
    Y = 0;
    Box b;
    if (!PlaceBox(x, y, side, b)) {
        kp::ShowMessage(kGuard + "mesuresimple ");
        return 0;
    }
    const int bg = Background;
    FindPeak(b, side, bg, false);
    if (PeakValue > Saturation)
        return 0;
    WeightSums s;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            int w = Pix(b, i, j) - bg;
            if (w < 0)
                w = 1;
            s.Add(i, j, w);
        }
    long double yb = 0;
    if (s.w != 0) {
        X = b.left + s.iw / s.w;
        yb = b.top + s.jw / s.w;
    }
    bool moved = false;
    if (Moved(X, x)) {
        X = x;
        moved = true;
    }
    if (Moved(yb, y)) {
        yb = y;
        moved = true;
    }
    Y = yb + YOffset;
    I = s.w;
    return s.w != 0 && !moved;
}

int TMesureStars::mesure(int x, int y, long double& X, long double& Y, long double& I)
{
    X = 0;
    Y = 0;
    const int side = BoxSize;
    Box b;
    if (!PlaceBox(x, y, side, b)) {
        kp::ShowMessage(kGuard + "mesure ");
        return 0;
    }
    const int bg = Background;
    FindPeak(b, side, bg, false);
    if (PeakValue > Saturation)
        return 0;
    WeightSums s;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            int v = Pix(b, i, j);
            if (v < bg)
                continue;
            // Clip toward the peak: a pixel may not outshine its neighbour on the
            // way to the peak, which keeps a neighbouring star's light out.
            const int dx = PeakCol - i;
            const int dy = PeakRow - j;
            if (std::abs(dx) > 1 && std::abs(dy) > 1) {
                const int n =
                    std::abs(dx) >= std::abs(dy) ? Pix(b, i + (dx > 0 ? 1 : -1), j) : Pix(b, i, j + (dy > 0 ? 1 : -1));
                if (n < v)
                    v = n;
            }
            int w = v - bg;
            if (w < 1)
                w = 1;
            s.Add(i, j, w);
        }
    if (s.w == 0)
        return 0;
    const long double rx = b.left + s.iw / s.w;
    const long double ry = b.top + s.jw / s.w;
    return Accept(rx, ry, x, y, s.w, X, Y, I);
}

int TMesureStars::MesureMethod3(int x, int y, long double& X, long double& Y, long double& I)
{
    return mesure(x, y, X, Y, I);
}

int TMesureStars::mesureCalls(int x, int y, long double& X, long double& Y, long double& I, int passes)
{
    if (!mesure(x, y, X, Y, I))
        return 0;
    for (int p = 1; p < passes; ++p)
        if (!mesure(Nearest(X), Nearest(Y - YOffset), X, Y, I))
            return 0;
    return 1;
}

int TMesureStars::MesureThreePasses(int x, int y, long double& X, long double& Y, long double& I)
{
    return mesureCalls(x, y, X, Y, I, 3);
}

int TMesureStars::NineStarts(int x, int y, long double& X, long double& Y, long double& I, bool weighted)
{
    if (!mesureCalls(x, y, X, Y, I, 3))
        return 0;
    const int x0 = Nearest(X);
    const int y0 = Nearest(Y - YOffset);
    static constexpr int kStarts[9][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    long double cx = 0, cy = 0, sx = 0, sy = 0;
    for (int k = 0; k < 9; ++k) {
        if (!mesure(x0 + kStarts[k][0], y0 + kStarts[k][1], X, Y, I))
            return 0;
        if (k == 0) {
            cx = X;
            cy = Y;
        } else {
            sx += X;
            sy += Y;
        }
    }
    if (weighted) {
        X = (9 * cx + sx) / 17;
        Y = (9 * cy + sy) / 17;
    } else {
        X = 0.1L * (2 * cx + sx);
        Y = 0.1L * (2 * cy + sy);
    }
    return 1;
}

int TMesureStars::MesureNineMean(int x, int y, long double& X, long double& Y, long double& I)
{
    return NineStarts(x, y, X, Y, I, false);
}

int TMesureStars::MesureNineWeighted(int x, int y, long double& X, long double& Y, long double& I)
{
    return NineStarts(x, y, X, Y, I, true);
}

int TMesureStars::mesure1(int x, int y, long double& X, long double& Y, long double& I)
{
    X = 0;
    Y = 0;
    const int side = BoxSize;
    Box b;
    if (!PlaceBox(x, y, side, b)) {
        kp::ShowMessage(kGuard + "mesure1 ");
        return 0;
    }
    const int bg = Background;
    WeightSums s;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            const int v = Pix(b, i, j);
            if (v < bg)
                continue;
            int w = v - bg;
            if (w < 1)
                w = 1;
            s.Add(i, j, w);
        }
    if (s.w == 0)
        return 0;
    const long double rx = b.left + s.iw / s.w;
    const long double ry = b.top + s.jw / s.w;
    return Accept(rx, ry, x, y, s.w, X, Y, I);
}

int TMesureStars::mesure2(int x, int y, long double& X, long double& Y, long double& I)
{
    X = 0;
    Y = 0;
    const int side = BoxSize;
    Box b;
    if (!PlaceBox(x, y, side, b)) {
        kp::ShowMessage(kGuard + "mesure2 ");
        return 0;
    }
    const int bg = Background;
    WeightSums s;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            int w = Pix(b, i, j) - bg;
            if (w < 1)
                w = 1;
            s.Add(i, j, w);
        }
    if (s.w == 0)
        return 0;
    const long double rx = b.left + s.iw / s.w;
    const long double ry = b.top + s.jw / s.w;
    return Accept(rx, ry, x, y, s.w, X, Y, I);
}

// ---------------------------------------------------------------- methods 9 to 11

int TMesureStars::mesurespline(int x, int y, long double& X, long double& Y, long double& I)
{
    X = 0;
    Y = 0;
    const int side = BoxSize;
    Box b;
    if (!PlaceBox(x, y, side, b)) {
        kp::ShowMessage(kGuard + "mesurespline ");
        return 0;
    }
    const int bg = Background;
    auto weight = [&](int i, int j) {
        const int w = Pix(b, i, j) - bg;
        return w < 1 ? 1 : w;
    };
    FindPeak(b, side, bg, true);
    if (PeakValue > Saturation)
        return 0;
    // Larger boxes do not fit the work buffer; they are measured plainly.
    if (BoxSize >= kToolBoxLimit)
        return mesuresimple(x, y, X, Y, I);

    long double* buf = WorkBuffer.get();
    long double total = 0;
    long double lineSum = 0;
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            buf[i] = weight(i, j);
            total += buf[i];
        }
        Spline->SetData(side, buf);
        Spline->Compute();
        lineSum += Spline->Centroid();
    }
    long double colSum = 0;
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j)
            buf[j] = weight(i, j);
        Spline->SetData(side, buf);
        Spline->Compute();
        colSum += Spline->Centroid();
    }
    const long double rx = b.left + lineSum / side;
    const long double ry = b.top + colSum / side;
    return Accept(rx, ry, x, y, total, X, Y, I);
}

int TMesureStars::mesurethinplate(int x, int y, long double& X, long double& Y, long double& I)
{
    X = 0;
    Y = 0;
    const int side = BoxSize;
    Box b;
    if (!PlaceBox(x, y, side, b)) {
        kp::ShowMessage(kGuard + "mesurethinplate ");
        return 0;
    }
    const int bg = Background;
    auto weight = [&](int i, int j) {
        const int w = Pix(b, i, j) - bg;
        return w < 1 ? 1 : w;
    };
    FindPeak(b, side, bg, true);
    if (PeakValue > Saturation)
        return 0;
    if (BoxSize >= kToolBoxLimit)
        return mesuresimple(x, y, X, Y, I);

    long double* buf = WorkBuffer.get();
    long double total = 0;
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) {
            buf[j * side + i] = weight(i, j);
            total += buf[j * side + i];
        }
    if (ThinPlate->SetGrid(side * side, buf) != 0)
        return 0;
    if (ThinPlate->Fit() != 0)
        return 0;
    double cx = 0, cy = 0, sum = 0;
    if (ThinPlate->Centroid(cx, cy, sum) != 0)
        return 0;
    X = b.left + cx;
    Y = b.top + cy + YOffset;
    I = total;
    return 1;
}

int TMesureStars::centroidnew(int x, int y, long double& X, long double& Y, long double& I)
{
    X = 0;
    Y = 0;
    const int side = BoxSize;
    Box b;
    if (!PlaceBox(x, y, side, b)) {
        kp::ShowMessage(kGuard + "centroidnew ");
        return 0;
    }
    FindPeak(b, side, 0, false);
    if (PeakValue > Saturation)
        return 0;
    if (BoxSize >= kToolBoxLimit)
        return mesuresimple(x, y, X, Y, I);

    long double* buf = WorkBuffer.get();
    for (int k = 0; k < side * side + side; ++k)
        buf[k] = 0;
    long double min = 1000000;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            buf[j * side + i] = Pix(b, i, j);
            if (buf[j * side + i] < min)
                min = buf[j * side + i];
        }
    long double W = 0;
    for (int k = 0; k < side * side; ++k)
        W += buf[k] - min;
    if (std::fabs(W) < 1e-9L)
        W = 1e-7L;
    long double c = PeakCol;
    for (int pass = 0; pass < 8; ++pass) {
        long double s = 0;
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i)
                s += (i - c) * (buf[j * side + i] - min);
        c += s / W;
    }
    long double r = PeakRow;
    for (int pass = 0; pass < 10; ++pass) {
        long double s = 0;
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i)
                s += (j - r) * (buf[j * side + i] - min);
        r += s / W;
    }
    const long double rx = b.left + c;
    const long double ry = b.top + r;
    if (Moved(rx, x)) {
        X = x;
        return 0;
    }
    if (Moved(ry, y)) {
        Y = y + YOffset;
        return 0;
    }
    X = rx;
    Y = ry + YOffset;
    I = W;
    return 1;
}

// ---------------------------------------------------------------- method 1

int TMesureStars::MesurePsf(int x, int y, long double& X, long double& Y, long double& I)
{
    PsfInput.Saturation = PsfSaturation;
    PsfInput.MaxBackground = 5000;
    PsfInput.Width = Width;
    PsfInput.Height = Height;
    PsfInput.Pixels = Pixels;
    PsfInput.GroeseTeilRohBildPix = GroeseTeilRohBildPix;
    PsfPos.X = x;
    PsfPos.Y = y;
    PsfPos.Amplitude = 0;
    int ok = 0;
    if (PsfFit(&PsfInput, &PsfPos, BoxSize) == 0) {
        long double rx = PsfPos.X;
        long double ry = PsfPos.Y;
        if (Moved(rx, x))
            rx = x;
        if (Moved(ry, y))
            ry = y;
        X = rx;
        Y = ry + YOffset;
        I = PsfPos.Amplitude;
        ok = 1;
    } else {
        PhotometryFlag = 1;
        ok = centroidnew(x, y, X, Y, I);
        I *= 18;
    }
    if (I <= 0) {
        I = 1;
        PhotometryFlag = 1;
        ok = 0;
    }
    return ok;
}

// ---------------------------------------------------------------- photometry

int TMesureStars::mesuremagaperture1(int x, int y, long double& I)
{
    Box inner;
    if (!PlaceBox(x, y, Aperture, inner)) {
        kp::ShowMessage(kGuard + "mesuremagaperture1 ");
        return 0;
    }
    long double s1 = 0, n1 = 0;
    for (int i = 0; i < Aperture; ++i)
        for (int j = 0; j < Aperture; ++j) {
            s1 += Pix(inner, i, j);
            n1 += 1;
        }
    const int outerSide = Aperture + 2 * Annulus;
    Box outer;
    if (!PlaceBox(x, y, outerSide, outer)) {
        kp::ShowMessage(kGuard + "mesuremagaperture1  2.");
        return 0;
    }
    long double s2 = 0, n2 = 0;
    for (int i = 0; i < outerSide; ++i)
        for (int j = 0; j < outerSide; ++j) {
            s2 += Pix(outer, i, j);
            n2 += 1;
        }
    const long double dn = n2 - n1;
    if (dn == 0) {
        I = 1;
        return 0;
    }
    const long double ring = (s2 - s1) / dn;
    I = s1 - ring * n1;
    if (I < 0) {
        I = 1;
        return 0;
    }
    return 1;
}

int TMesureStars::MesureBackground(int x, int y, long double& mean, long double& sigma, long double& mag)
{
    const int side = BoxSize;
    Box b;
    if (!PlaceBox(x, y, side, b)) {
        kp::ShowMessage(kGuard + "mesuremagaperture1 ");
        return 0;
    }
    long double n = 0, s = 0;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            s += Pix(b, i, j);
            n += 1;
        }
    mean = n < 1 ? 0 : s / n;
    mag = ZeroPointValid ? CalculateMagOfObject(s < 1 ? 1 : s) : 99.9L;
    long double q = 0;
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            const long double d = Pix(b, i, j) - mean;
            q += d * d;
        }
    sigma = n < 2 ? 0 : std::sqrt(q / (n - 1));
    Background = Trunc(mean);
    BackgroundSigma = sigma;
    return 1;
}

// A catalogue's magnitudes come in hundredths, so the stars of a field share a
// few hundred values, and each reference star comes here twice (measured, then
// solved): each value's power of ten is formed once.
long double TMesureStars::RefFlux(long double m)
{
    constexpr int Slots = 1024;
    if (fluxOfMag_.empty())
        fluxOfMag_.resize(Slots);
    FluxOfMag& e = fluxOfMag_[static_cast<size_t>(static_cast<int>(m * 100) + 10000) % Slots];
    if (!e.set || e.mag != m)
        e = {m, std::pow(10.0L, m * -0.3981066049866833L), true};
    return e.flux;
}

void TMesureStars::AddRefStarMag(long double m)
{
    if (m >= -98 && m <= 98) {
        RefFluxSum += RefFlux(m);
        RefFluxCount += 1;
    }
}

void TMesureStars::AddRefStar(long double m, long double intensity, bool usable)
{
    if (!(m >= -98 && m <= 98) || !usable || !(intensity >= 1))
        return;
    AddRefStarMag(m);
    RefIntensitySum += intensity;
    RefCount += 1;
}

void TMesureStars::Clear()
{
    RefIntensitySum = 0;
    BatchCount = 0;
    RefFluxSum = 0;
    RefFluxCount = 0;
    I0WarningShown = 0;
    ZeroPointValid = 0;
    PreCentre = 0;
    RefCount = 0;
    IsReference = 0;
    GroeseTeilRohBildPix = 0;
    CountBatch = 0;
}

void TMesureStars::CalculateZeroPoint()
{
    // The mean flux is taken over the stars that have a magnitude, the mean
    // intensity over those with a usable intensity; without either there is no
    // zero point.
    if (RefCount == 0 || RefFluxCount == 0) {
        MeanRefFlux = 1;
        I0 = 1;
        ZeroPoint = 1;
        return;
    }
    MeanRefFlux = RefFluxSum / RefFluxCount;
    I0 = RefIntensitySum / RefCount;
    ZeroPoint = MeanRefFlux == 0 ? 0 : -kMagnitudeFactor * std::log10(MeanRefFlux);
    ZeroPointValid = 1;
}

long double TMesureStars::CalculateMagOfObject(long double bright)
{
    if (I0 == 0) {
        if (!I0WarningShown) {
            kp::ShowMessage(" Error in TMesureStars::CalculateMagOfObject(long double bright), I0=0 ");
            I0WarningShown = 1;
            I0 = 1;
            return 99.9L;
        }
        I0 = 1;
    }
    if (bright < 1.000000000001L)
        bright = 1.000000000001L;
    return kMagnitudeFactor * std::log10(I0 / bright) + ZeroPoint;
}
