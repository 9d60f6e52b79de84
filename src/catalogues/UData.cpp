/*
 * Reads stars from zone files into one fixed-size array, keeping those that pass the filter. The
 * filter is set first; ReadStars turns its declination range into a list of zones, takes them disc
 * by disc and calls ReadZone for each, which reads blocks of 12-byte records and asks FilterStar
 * about every one. An RA window across 0 h is read in two passes, with PassRaMin and PassRaMax
 * holding the part being read. CatFileName and AccFileName carry the current zone's files between
 * these steps.
 */
#include "catalogues/UData.h"

#include "catalogues/CatalogueBytes.h"
#include "platform/Dialogs.h"
#include "platform/File.h"
#include "platform/NumText.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

TUData::TUData()
{
    if (AllocateStars(400000))
        SetFilterToDefault();
}

// Does the large allocations up front. On failure both buffers are emptied and Capacity is 0, so a
// later read finds no room instead of writing past the array.
int TUData::AllocateStars(int n)
{
    try {
        Stars.assign(static_cast<size_t>(std::max(n, 0)), USNOStar{});
        BlockBuffer.assign(static_cast<size_t>(BlockSize) * 12, 0);
    } catch (const std::bad_alloc&) {
        Stars.clear();
        BlockBuffer.clear();
        Capacity = 0;
        return 0;
    }
    Capacity = n;
    Count = 0;
    return 1;
}

void TUData::SetFilterValues(bool on, double raMin, double raMax, double decMin, double decMax, double dropFlagged,
                             double meanMin, double meanMax, double blueMin, double blueMax, double redMin,
                             double redMax)
{
    // The declination and magnitude limits may come in either order and are swapped into place; RA
    // is left out on purpose.
    const auto ordered = [](double& lo, double& hi) {
        if (lo > hi)
            std::swap(lo, hi);
    };
    ordered(decMin, decMax);
    ordered(meanMin, meanMax);
    ordered(blueMin, blueMax);
    ordered(redMin, redMax);
    FilterOn = on;
    // An RA pair in descending order is a window across 0 h, not a reversed one:
    // swapping it would read the complementary arc.
    RaMin = raMin;
    RaMax = raMax;
    DecMin = decMin;
    DecMax = decMax;
    DropFlagged = dropFlagged != 0;
    MeanMin = meanMin;
    MeanMax = meanMax;
    BlueMin = blueMin;
    BlueMax = blueMax;
    RedMin = redMin;
    RedMax = redMax;
    PassRaMin = RaMin;
    // For a window across 0 h this covers the first part only, up to 24 h; ReadZone sets the
    // second part itself.
    PassRaMax = RaMin > RaMax ? 24 : RaMax;
}

void TUData::SetFilterToDefault()
{
    SetFilterValues(false, -360, 360, -90, 90, 1, -5, 30, -5, 30, -5, 30);
}

void TUData::SetFilter(bool on, double raMin, double raMax, double decMin, double decMax, double dropFlagged,
                       double meanMin, double meanMax)
{
    SetFilterValues(on, raMin, raMax, decMin, decMax, dropFlagged, meanMin, meanMax, -5, 30, -5, 30);
}

// Gives the lower edge of the 7.5 degree zone in tenths of a degree above -90. Dec 41.3 gives
// 131.3 / 7.5 = 17.5, cut to 17, times 75 = 1275, whose edge is 37.5. Dec 90 is moved to 89 first,
// since it would otherwise give 1800, one zone past the last.
int TUData::ZoneOfDec(double dec)
{
    if (dec >= 90)
        dec = 89;
    if (dec < -90)
        dec = -89;
    return static_cast<int>(std::trunc(std::trunc((dec + 90) * (1 / 7.5)) * 75));
}

namespace {

// Zone numbers are multiples of 75, so the division gives the table index: 1275 is entry 17, disc
// 11. A number outside the table gives 0, which matches no disc in ReadStars.
int CdOfZoneNumber(int zone)
{
    static const int cds[24] = {1, 1, 9, 7, 5, 4, 3, 2, 1, 6, 7, 10, 9, 8, 8, 11, 10, 11, 6, 4, 2, 3, 3, 2};
    const int i = zone / 75;
    return i >= 0 && i < 24 ? cds[i] : 0;
}

std::string ZoneDigits(int zone)
{
    std::string d = std::to_string(zone);
    while (d.size() < 4)
        d.insert(d.begin(), '0');
    return d;
}

std::string Join(const std::string& dir, const std::string& name)
{
    const std::string d = kp::NormalizeSeparators(dir);
    return !d.empty() && d.back() == '/' ? d + name : d + "/" + name;
}

} // namespace

int TUData::CdOfZone(double dec)
{
    return CdOfZoneNumber(ZoneOfDec(dec));
}

int TUData::SetZoneFileNames(double dec)
{
    const std::string z = ZoneDigits(ZoneOfDec(dec));
    CatFileName = "Zone" + z + ".cat";
    AccFileName = "Zone" + z + ".acc";
    return 1;
}

void TUData::ListZones(double decMin, double decMax)
{
    ZoneCount = 0;
    // Zone numbers stand for their lower edges (zone * 0.1 - 90), 7.5 degrees apart.
    for (int zone = ZoneOfDec(decMin); zone <= ZoneOfDec(decMax) && ZoneCount < 24; zone += 75) {
        const double edge = zone * 0.1 - 90;
        ZoneSlot& s = Zones[ZoneCount];
        // The two name fields serve as scratch here; ReadStars later puts the full paths of the
        // zone being read into them.
        SetZoneFileNames(edge);
        s.CatName = CatFileName;
        s.AccName = AccFileName;
        s.Zone = zone;
        s.Cd = CdOfZoneNumber(zone);
        ++ZoneCount;
    }
}

int TUData::ReadStars()
{
    Count = 0;
    Examined = 0;
    FullReported = false;
    ListZones(DecMin, DecMax);
    // Going through the zones by disc number rather than by declination brings all zones of one
    // disc together, so discs need not be changed back and forth.
    for (int cd = 1; cd <= 11; ++cd) {
        for (int i = 0; i < ZoneCount; ++i) {
            const ZoneSlot& slot = Zones[i];
            if (slot.Cd != cd)
                continue;
            // Asks for the disc until the catalogue file turns up in one of the drives. Any answer
            // but Yes ends the whole read with -1, while the stars already stored stay counted.
            for (;;) {
                bool found = false;
                for (const std::string& d : Drives) {
                    const std::string cat = kp::FindFileCaseInsensitive(Join(d, slot.CatName));
                    if (!cat.empty() && kp::FileExists(cat)) {
                        CatFileName = cat;
                        const std::string acc = kp::FindFileCaseInsensitive(Join(d, slot.AccName));
                        // A missing index file does not stop the zone: the path then fails to load
                        // in FirstRecordOfRa, and reading starts at the first record.
                        AccFileName = acc.empty() ? Join(d, slot.AccName) : acc;
                        found = true;
                        break;
                    }
                }
                if (found)
                    break;
                const int answer =
                    kp::dialogs().MessageBox("Instert CD Nr " + kp::IntToStr(cd) + " \n and wait a moment ", "Confirm",
                                             kp::TButtons::YesNoCancel, kp::TIcon::Question);
                if (answer != kp::mrYes)
                    return -1;
            }
            UseAccIndex = 1;
            int r = ReadZone();
            if (r == -1) {
                kp::ShowMessage(" Insert Disk Nr " + kp::IntToStr(cd) + " wait a Moment and press Ok ");
                r = ReadZone();
            }
            if (r == 0) {
                // The array is full: what was read is kept, and no later zone could add to it.
                if (!FullReported)
                    kp::ShowMessage(" More than " + kp::IntToStr(Capacity) +
                                    " USNO stars in the field, the rest is not read. Narrow the magnitude range ");
                FullReported = true;
                return 1;
            }
        }
    }
    return 1;
}

int TUData::FirstRecordOfRa(double raHours)
{
    try {
        AccLines.LoadFromFile(AccFileName);
    } catch (const kp::EFOpenError&) {
        AccLines.Clear();
    }
    // NaN has to be caught here, because it passes both range tests below and converting it to int
    // is undefined.
    if (AccLines.Count() == 0 || !std::isfinite(raHours))
        return 1;
    const double q = std::trunc(raHours * 4);
    const int line = q < 0 ? 0 : q > AccLines.Count() - 1 ? AccLines.Count() - 1 : static_cast<int>(q);
    const std::string& text = AccLines[line];
    const std::string field = text.size() > 5 ? kp::Trim(text.substr(5, 12)) : std::string();
    return std::max(kp::StrToIntDef(field, 1), 1);
}

int TUData::ReadZone()
{
    kp::TFile f;
    if (!f.Open(CatFileName, kp::TFile::Mode::Read))
        return -1;
    const int64_t size = f.Size();
    if (BlockBuffer.size() != static_cast<size_t>(BlockSize) * 12)
        BlockBuffer.assign(static_cast<size_t>(BlockSize) * 12, 0);
    std::vector<std::pair<double, double>> passes;
    // RA 22 to 2 is read as 22 to 24 and then 0 to 2. With the filter off one pass is enough, as
    // FilterStar then accepts every record.
    if (FilterOn && RaMin > RaMax)
        passes = {{RaMin, 24}, {0, RaMax}};
    else
        passes = {{RaMin, RaMax}};
    int result = 1;
    for (const auto& [lo, hi] : passes) {
        PassRaMin = lo;
        PassRaMax = hi;
        const int64_t blocks = size / (12 * static_cast<int64_t>(BlockSize));
        int64_t b = 0;
        if (FilterOn && UseAccIndex == 1) {
            // Record 1 lies in block 0. Reading starts at the beginning of the block, so some
            // records before the wanted RA are read too and dropped by FilterStar.
            b = (FirstRecordOfRa(lo) - 1) / BlockSize;
            if (b > blocks) // an index pointing past the zone cannot be right
                b = 0;
        }
        bool stop = false;
        // The bound is inclusive to take in the partial block at the end; when the size is an
        // exact multiple, that last read yields no records.
        for (; b <= blocks && !stop; ++b) {
            const int64_t got =
                f.ReadAt(12 * static_cast<int64_t>(BlockSize) * b, BlockBuffer.data(), BlockBuffer.size());
            if (got < 0) {
                kp::ShowMessage(" Error reading " + CatFileName + " ");
                break;
            }
            const int64_t records = got / 12;
            for (int64_t k = 0; k < records; ++k) {
                const unsigned char* p = BlockBuffer.data() + 12 * k;
                ++Examined;
                const USNOStar s{kc::BeI32(p), kc::BeI32(p + 4), kc::BeI32(p + 8)};
                const int verdict = FilterStar(s);
                if (verdict == 1) {
                    // Fullness is tested only when a further star has passed the filter, so a
                    // field with exactly Capacity stars is not reported as cut short.
                    if (Count >= Capacity) {
                        result = 0;
                        break;
                    }
                    Stars[static_cast<size_t>(Count++)] = s;
                } else if (verdict == -1) {
                    stop = true;
                    break;
                }
            }
            if (result == 0)
                break;
        }
        if (result == 0)
            break;
    }
    // Puts back what SetFilterValues had set, since the passes have changed both values.
    PassRaMin = RaMin;
    PassRaMax = RaMin > RaMax ? 24 : RaMax;
    return result;
}

// Returns 1 to keep a star, 0 to pass over it and -1 to end the pass. The early end relies on
// records lying in rising RA.
int TUData::FilterStar(const USNOStar& star) const
{
    if (!FilterOn)
        return 1;
    const double ra = star.RaHours();
    if (ra < PassRaMin)
        return 0;
    // The half hour of slack keeps a star slightly out of order from ending the pass: with a limit
    // of 6 h, 6.3 is only passed over and 6.6 stops the reading.
    if (ra > PassRaMax)
        return ra > PassRaMax + 0.5 ? -1 : 0;
    const double dec = star.DecDegrees();
    if (dec < DecMin || dec > DecMax)
        return 0;
    if (star.IsFlagged() && DropFlagged)
        return 0;
    const double blue = star.MagBlue(), red = star.MagRed(), mean = star.MagMean();
    if (blue < BlueMin || blue > BlueMax || red < RedMin || red > RedMax || mean < MeanMin || mean > MeanMax)
        return 0;
    return 1;
}
