#include "files/FitsWcs.h"

#include "files/FitsMapping.h"
#include "platform/NumText.h"

#include <wcslib/wcs.h>
#include <wcslib/wcsfix.h>
#include <wcslib/wcshdr.h>
#include <wcslib/wcsmath.h>

#include <cmath>
#include <cstring>

bool OwnAxesMatrix(const kp::TStringList& kv)
{
    long double v[4];
    const char* const keys[] = {"PC1_1", "PC1_2", "PC2_1", "PC2_2"};
    for (int i = 0; i < 4; ++i)
        if (!kp::TryStrToFloat(kp::Trim(kv.Values(keys[i])), v[i]))
            return false;
    return v[0] == 0 && v[1] == 1 && v[2] == 1 && v[3] == 0;
}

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
    return anyPc && !OwnAxesMatrix(kv);
}

namespace {

bool StartsWith(const std::string& s, const char* prefix)
{
    return s.rfind(prefix, 0) == 0;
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
            const std::string name = kv.Names(i);
            if (!StartsWith(name, key.c_str()) || name.size() > key.size() + 1)
                continue;
            long double v = 0;
            if (!kp::TryStrToFloat(kp::Trim(kv.ValueFromIndex(i)), v))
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
        const std::string name = kv.Names(i);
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

namespace {

bool HasCard(const std::string& cards, const char* key)
{
    const size_t n = std::strlen(key);
    for (size_t at = 0; at + 80 <= cards.size(); at += 80)
        if (cards.compare(at, n, key) == 0 && (n == 8 || cards[at + n] == ' '))
            return true;
    return false;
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

} // namespace

TFitsWcs::TFitsWcs(const std::string& cards, int width, int height)
{
    std::string text = cards.substr(0, cards.size() / 80 * 80);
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
    // The translations of non-standard cards that readers of the field make.
    const int naxis[2] = {width, height};
    int fixes[NWCSFIX];
    wcsfix(0, naxis, wcs_.get(), fixes);
    const int set = wcsset(wcs_.get());
    if (set != 0)
        Error = wcs_errmsg[set];
    else if (wcs_->lng < 0 || wcs_->lat < 0 || std::strncmp(wcs_->lngtyp, "RA", 8) != 0 ||
             std::strncmp(wcs_->lattyp, "DEC", 8) != 0)
        Error = "no right ascension and declination";
    else if (!J2000(*wcs_))
        Error = "not of the equinox J2000";
    // Without its scale wcslib takes one degree per pixel.
    else if (!(wcs_->altlin & 2) && !(HasCard(text, "CDELT1") && HasCard(text, "CDELT2")))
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
    const double r = world[wcs_->lng], d = world[wcs_->lat];
    if (!std::isfinite(r) || !std::isfinite(d))
        return false;
    ra = r;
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
