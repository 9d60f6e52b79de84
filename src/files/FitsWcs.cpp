#include "files/FitsWcs.h"

#include "files/Cxx.h"
#include "files/FitsMapping.h"
#include "files/RightAscension.h"
#include "platform/NumText.h"

#include <wcslib/wcs.h>
#include <wcslib/wcsfix.h>
#include <wcslib/wcshdr.h>
#include <wcslib/wcsmath.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

bool OwnAxesMatrix(const kp::TStringList& kv)
{
    long double v[4];
    const char* const keys[] = {"PC1_1", "PC1_2", "PC2_1", "PC2_2"};
    for (int i = 0; i < 4; ++i)
        if (!TryFitsReal(kv.Values(keys[i]), v[i]))
            return false;
    return v[0] == 0 && v[1] == 1 && v[2] == 1 && v[3] == 0;
}

namespace {

// The seconds per line the drift model reads from the cards: the program's
// keyword, else the step per line at the reference declination.
bool PositiveLineTime(const kp::TStringList& kv)
{
    long double v = 0;
    if (kv.IndexOfName("SHIFTIME") >= 0)
        return TryFitsReal(kv.Values("SHIFTIME"), v) && v > 0;
    long double dec = 0;
    if (!TryFitsReal(kv.Values("CDELT1"), v))
        return false;
    if (!TryFitsReal(kv.Values("CRVAL2"), dec) && !TryFitsReal(kv.Values("DECLINAT"), dec))
        return false;
    return dec > -90 && dec < 90 && TCxx::DegreesToShiftTime(v, dec) > 0;
}

} // namespace

bool ForeignWcsCards(const kp::TStringList& kv)
{
    const int c = kv.IndexOfName("CTYPE1");
    if (c >= 0 && kp::Trim(kv.ValueFromIndex(c)).rfind("RA---CAR", 0) != 0)
        return true;
    for (const char* m : {"CD1_1", "CD1_2", "CD2_1", "CD2_2"})
        if (kv.IndexOfName(m) >= 0)
            return true;
    const bool anyPc = kv.IndexOfName("PC1_1") >= 0 || kv.IndexOfName("PC1_2") >= 0 || kv.IndexOfName("PC2_1") >= 0 ||
                       kv.IndexOfName("PC2_2") >= 0;
    if (anyPc)
        return !OwnAxesMatrix(kv);
    if (c < 0)
        return false;
    // A plate carree without a matrix is the earlier drift form only with the
    // pair of rotations that form always carried (standard writers give
    // CROTA2 alone, if any) and a line time the drift model can use; any other
    // is read as the standard defines it.
    const bool rotations = kv.IndexOfName("CROTA1") >= 0 && kv.IndexOfName("CROTA2") >= 0;
    return !rotations || !PositiveLineTime(kv);
}

namespace {

bool StartsWith(const std::string& s, const char* prefix)
{
    return s.rfind(prefix, 0) == 0;
}

// The keyword of line i as every lookup of the header takes it, whatever its
// case: the cards moved, dropped or read here are those the program sees.
std::string KeyName(const kp::TStringList& kv, int i)
{
    return kp::UpperCase(kv.Names(i));
}

} // namespace

void ShiftForeignWcs(kp::TStringList& kv, long double left, long double top)
{
    if (!ForeignWcsCards(kv))
        return;
    // The alternate descriptions (CRPIX1A..) move with the primary one.
    for (int axis = 1; axis <= 2; ++axis) {
        const std::string key = "CRPIX" + std::to_string(axis);
        const long double by = axis == 1 ? left : top;
        bool primary = false;
        for (int i = 0; i < kv.Count(); ++i) {
            const std::string name = KeyName(kv, i);
            if (!StartsWith(name, key.c_str()) || name.size() > key.size() + 1)
                continue;
            long double v = 0;
            if (!TryFitsReal(kv.ValueFromIndex(i), v))
                continue;
            kv[i] = name + "=" + FloatToFitsString(v - by);
            primary = primary || name == key;
        }
        // A missing reference pixel is 0.
        if (!primary && by != 0)
            kv.SetValue(key, FloatToFitsString(-by));
    }
}

void DropForeignWcs(kp::TStringList& kv)
{
    if (!ForeignWcsCards(kv))
        return;
    const char* const prefixes[] = {"CTYPE",   "CRVAL",   "CRPIX", "CDELT", "CUNIT", "CROTA", "CD1_",    "CD2_",
                                    "PC1_",    "PC2_",    "PV1_",  "PV2_",  "PS1_",  "PS2_",  "LONPOLE", "LATPOLE",
                                    "WCSAXES", "WCSNAME", "A_",    "B_",    "AP_",   "BP_"};
    for (int i = kv.Count() - 1; i >= 0; --i) {
        const std::string name = KeyName(kv, i);
        for (const char* p : prefixes)
            if (StartsWith(name, p)) {
                kv.Delete(i);
                break;
            }
    }
}

void TFitsWcs::Free::operator()(wcsprm* p) const
{
    wcsfree(p);
    delete p;
}

bool WcsTextKey(const std::string& k)
{
    return k == "CTYPE1" || k == "CTYPE2" || k == "CUNIT1" || k == "CUNIT2" || k == "RADESYS" || k == "RADECSYS";
}

bool UncarriedValue(const std::string& key, const std::string& value)
{
    const bool text = WcsTextKey(key);
    return std::any_of(value.begin(), value.end(), [text](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F || (text && u > 0x7E);
    });
}

namespace {

// The numeric keywords of a celestial description of two axes, its
// projection parameters and polynomial distortion included.
bool NumericKey(const std::string& k)
{
    static const char* const fixed[] = {"CRVAL1",  "CRVAL2",  "CRPIX1",   "CRPIX2",  "CDELT1",  "CDELT2", "CROTA1",
                                        "CROTA2",  "PC1_1",   "PC1_2",    "PC2_1",   "PC2_2",   "CD1_1",  "CD1_2",
                                        "CD2_1",   "CD2_2",   "LONPOLE",  "LATPOLE", "EQUINOX", "EPOCH",  "WCSAXES",
                                        "A_ORDER", "B_ORDER", "AP_ORDER", "BP_ORDER"};
    for (const char* f : fixed)
        if (k == f)
            return true;
    if (StartsWith(k, "PV1_") || StartsWith(k, "PV2_"))
        return k.size() <= 6 && kp::AllDigits(k, 4, k.size());
    for (const char* d : {"AP_", "BP_", "A_", "B_"})
        if (StartsWith(k, d)) {
            const size_t at = std::strlen(d), bar = k.find('_', at);
            return bar != std::string::npos && kp::AllDigits(k, at, bar) && kp::AllDigits(k, bar + 1, k.size());
        }
    return false;
}

// The world-coordinate cards of a header, written anew from the values read:
// wcslib's header parser is not safe against malformed cards (it overruns a
// buffer on an unclosed string), so it sees only cards of known form.
std::string WcsCards(const kp::TStringList& kv)
{
    std::string out;
    std::vector<std::string> seen;
    for (int i = 0; i < kv.Count(); ++i) {
        const std::string key = KeyName(kv, i);
        const bool numeric = NumericKey(key);
        if (key.size() > 8 || (!numeric && !WcsTextKey(key)))
            continue;
        // A text the header writer leaves out is none here too (a number it
        // writes anew from its value). Before the trim, which would take a
        // control byte at an end away; a card taken as none leaves the place
        // to a repeat, as when it is left out of a derived file.
        if (!numeric && UncarriedValue(key, kv.ValueFromIndex(i)))
            continue;
        bool first = true;
        for (const std::string& s : seen)
            first = first && s != key;
        if (!first)
            continue;
        seen.push_back(key);
        std::string value = kp::Trim(kv.ValueFromIndex(i));
        if (numeric) {
            long double v = 0;
            if (!TryFitsReal(value, v) || !std::isfinite(static_cast<double>(v)))
                continue;
            char buf[32];
            const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v));
            value.assign(buf, r.ptr);
        } else {
            if (value.size() > 60)
                continue;
            std::string quoted = "'";
            for (char c : value)
                quoted += c == '\'' ? std::string("''") : std::string(1, c);
            value = quoted + "'";
        }
        std::string card = key + std::string(8 - key.size(), ' ') + "= " + value;
        card.resize(80, ' ');
        out += card;
    }
    return out;
}

// The program works in RA and Dec of J2000; any other frame would need a
// conversion it does not make.
bool J2000(const wcsprm& w)
{
    std::string sys(w.radesys);
    sys = kp::Trim(sys);
    const bool noEquinox = undefined(w.equinox);
    if (sys.empty())
        sys = noEquinox ? "ICRS" : w.equinox < 1984 ? "FK4" : "FK5";
    return sys == "ICRS" || (sys == "FK5" && (noEquinox || w.equinox == 2000));
}

bool Invertible(const wcsprm& w)
{
    // wcslib prefers PC cards to CD cards; CROTA gives a rotation.
    const bool cd = (w.altlin & 2) && !(w.altlin & 1);
    const double* m = cd ? w.cd : w.pc;
    double det = m[0] * m[3] - m[1] * m[2];
    if (!cd)
        det *= w.cdelt[0] * w.cdelt[1];
    return std::isfinite(det) && det != 0;
}

} // namespace

TFitsWcs::TFitsWcs(const kp::TStringList& keyValues, int width, int height)
{
    std::string text = WcsCards(keyValues);
    int rejected = 0, count = 0;
    wcsprm* all = nullptr;
    const int read = wcspih(text.data(), static_cast<int>(text.size() / 80), WCSHDR_all, 0, &rejected, &count, &all);
    const wcsprm* primary = nullptr;
    if (read == 0)
        for (int i = 0; i < count; ++i)
            if (all[i].alt[0] == ' ' || all[i].alt[0] == '\0')
                primary = &all[i];
    if (primary == nullptr || primary->naxis != 2) {
        Error = "no world coordinates of two axes";
        if (all != nullptr)
            wcsvfree(&count, &all);
        return;
    }
    wcs_.reset(new wcsprm);
    wcs_->flag = -1;
    const int copied = wcssub(1, primary, nullptr, nullptr, wcs_.get());
    wcsvfree(&count, &all);
    if (copied != 0) {
        Error = wcs_errmsg[copied];
        wcs_.reset();
        return;
    }
    // wcslib refuses a singular matrix only after taking memory it keeps.
    if (!Invertible(*wcs_)) {
        Error = "a singular matrix";
        wcs_.reset();
        return;
    }
    // The translations of non-standard cards that readers of the field make,
    // in wcsfix's order. The celestial and cylindrical ones set the
    // description up themselves, and wcslib loses what a refused setting took
    // when it is set up again, so they come only after a setting that holds.
    cdfix(wcs_.get());
    datfix(wcs_.get());
    obsfix(0, wcs_.get());
    unitfix(0, wcs_.get());
    spcfix(wcs_.get());
    int set = wcsset(wcs_.get());
    const int naxis[2] = {width, height};
    if (set == 0) {
        celfix(wcs_.get());
        cylfix(naxis, wcs_.get());
        set = wcsset(wcs_.get());
    }
    if (set != 0)
        Error = wcs_errmsg[set];
    else if (wcs_->lng < 0 || wcs_->lat < 0 || std::strncmp(wcs_->lngtyp, "RA", 8) != 0 ||
             std::strncmp(wcs_->lattyp, "DEC", 8) != 0)
        Error = "no right ascension and declination";
    else if (!J2000(*wcs_))
        Error = "not of the equinox J2000";
    // Without its scale wcslib takes one degree per pixel.
    else if (!(wcs_->altlin & 2) && (keyValues.IndexOfName("CDELT1") < 0 || keyValues.IndexOfName("CDELT2") < 0))
        Error = "no pixel scale";
    if (!Error.empty())
        wcs_.reset();
}

TFitsWcs::~TFitsWcs() = default;

bool TFitsWcs::PixelToSky(long double x, long double y, long double& ra, long double& dec) const
{
    if (!wcs_)
        return false;
    const double pixel[2] = {static_cast<double>(x) + 1, static_cast<double>(y) + 1};
    double image[2], phi = 0, theta = 0, world[2];
    int status = 0;
    if (wcsp2s(wcs_.get(), 1, 2, pixel, image, &phi, &theta, world, &status) != 0 || status != 0)
        return false;
    double r = world[wcs_->lng];
    const double d = world[wcs_->lat];
    if (!std::isfinite(r) || !std::isfinite(d))
        return false;
    // The projection gives the longitude in the range of the reference value,
    // which another program may give below 0.
    ra = FoldRa(r);
    dec = d;
    return true;
}

bool TFitsWcs::SkyToPixel(long double& x, long double& y, long double ra, long double dec) const
{
    if (!wcs_)
        return false;
    double world[2];
    world[wcs_->lng] = static_cast<double>(ra);
    world[wcs_->lat] = static_cast<double>(dec);
    double phi = 0, theta = 0, image[2], pixel[2];
    int status = 0;
    if (wcss2p(wcs_.get(), 1, 2, world, &phi, &theta, image, pixel, &status) != 0 || status != 0)
        return false;
    if (!std::isfinite(pixel[0]) || !std::isfinite(pixel[1]))
        return false;
    x = pixel[0] - 1;
    y = pixel[1] - 1;
    return true;
}

std::string NoSkyPositionText(const std::string& reason)
{
    return " No sky position: the world coordinates of this file can not be read (" + reason + ") ";
}
