// The FITS side of TFileInfo: the FITS branches of the header reader and
// writer, and the mappings between the SBIG items and the FITS keywords.
#include "files/Cxx.h"
#include "files/FileInfo.h"
#include "files/FitsFileInfo.h"
#include "files/FitsMapping.h"
#include "files/FitsWcs.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"

#include <cmath>
#include <limits>

namespace {

const char* const SbigCameras[] = {"ST-7", "ST-8",  "PixCel255", "ST-5", "TCE",   "PixCel237",
                                   "ST-237", "ST-K", "ST-9",      "ST-V", "ST-10", "ST-1K"};

bool IsSbigCamera(const std::string& type)
{
    for (const char* c : SbigCameras)
        if (type == c)
            return true;
    return false;
}

bool LettersWanted(const std::string& kind) { return kind != "Standard" && kind != "SubArray"; }

// A FITS real; text that is no number raises the conversion error naming the item.
long double Real(const std::string& key, const std::string& text, const std::string& file)
{
    long double v;
    if (!TryFitsReal(text, v))
        throw kp::ItemConvertError(key, kp::Trim(text), file, false);
    return v;
}

// A real cut toward zero into an int; a value no int holds is refused like
// text that is not a number.
int Cut(long double v, const std::string& key, const std::string& text, const std::string& file)
{
    const long double t = std::trunc(v);
    if (!(t >= std::numeric_limits<int>::min() && t <= std::numeric_limits<int>::max()))
        throw kp::ItemConvertError(key, kp::Trim(text), file, true);
    return static_cast<int>(t);
}

// The seconds kept from reading while they still agree with the item in
// hundredths; an item edited since then wins.
double ExposureValue(double keptSeconds, int hundredths)
{
    if (keptSeconds > 0 && std::trunc(static_cast<long double>(keptSeconds) * 100) == hundredths)
        return keptSeconds;
    return hundredths > 0 ? hundredths * 0.01 : 0;
}

// The FITS form of the header's Date, or empty, with the message, when it is
// no date of the calendar: readers of FITS refuse such a DATE.
std::string FitsDate(const TFileInfo& fi)
{
    const std::string date = fi.GetDate();
    if (fi.CalcTime.IsDate(date)) {
        try {
            return DateSbigToFits(date);
        } catch (const kp::EConvertError&) {
        }
    }
    kp::ShowMessage(" Can not convert the Date " + date + " , DATE and DATE-OBS are left out ");
    return "";
}

} // namespace

void TFileInfo::DeleteFitsItem(const std::string& key)
{
    kp::TStringList& kv = FitsHeader->KeyValues;
    for (int i = kv.Count() - 1; i >= 0; --i)
        if (kv.Names(i) == key)
            kv.Delete(i);
}

void TFileInfo::SbigToFitsInfo()
{
    TFitsFileInfo& fh = *FitsHeader;
    kp::TStringList& kv = fh.KeyValues;
    const bool kept = fh.HeaderState == 3;
    if (!kept) {
        SetDriftScan("+Y");
        kv.Clear();
        fh.Bzero = 32768;
        fh.Bscale = 1;
        fh.Simple = 1;
    }
    // The numbered comment cards hold items only in headers of this program
    // (they carry DRIFTSCN); in other files they are the writer's own comments.
    const bool ours = !kept || kv.IndexOfName("DRIFTSCN") >= 0;
    const bool letters = !kept && LettersWanted(GetKindImg());

    auto set = [&](const std::string& key, const std::string& value) { kv.SetValue(key, value); };
    auto setAlways = [&](const std::string& key, const std::string& value) {
        const int i = kv.IndexOfName(key);
        if (i >= 0)
            kv[i] = key + "=" + value;
        else
            kv.Add(key + "=" + value);
    };
    auto real = [&](const std::string& key, double v) {
        if (v == -999)
            DeleteFitsItem(key);
        else
            set(key, FloatToFitsString(v));
    };
    auto whole = [&](const std::string& key, int v) {
        if (v == -999)
            DeleteFitsItem(key);
        else
            set(key, kp::IntToStr(v));
    };

    set("SIMPLE", fh.Simple == 1 ? "T" : "F");
    set("BITPIX", "16");
    set("NAXIS", "2");
    set("NAXIS1", kp::IntToStr(GetWidth()));
    set("NAXIS2", kp::IntToStr(GetHeight()));
    set("BZERO", FloatToFitsString(fh.Bzero));
    set("BSCALE", FloatToFitsString(fh.Bscale));
    set("OBJECT", GetObject());
    // A date that is no date leaves the dates out rather than the header, also
    // those of a header read from a file.
    const std::string date = FitsDate(*this);
    if (!date.empty()) {
        set("DATE", date);
        set("DATE-OBS", date + "T" + GetTimeObs());
    } else {
        DeleteFitsItem("DATE");
        DeleteFitsItem("DATE-OBS");
    }
    set("TIME-OBS", GetTimeObs());
    if (letters) {
        set("COMMENTA", ",The Time and Date in UT the first line of the image file ");
        set("COMMENTB", ",   was read out form the CCD");
    }
    const std::string camera = GetCameraType();
    set("INSTRUME", IsSbigCamera(camera) ? "SBIG " + camera : camera == "xxx" ? Instrument : camera);
    set("TELESCOP", GetTelescope());
    set("OBSERVER", GetObserver());
    set("ORIGIN", GetUser1());
    const int exposure = GetExposure();
    if (exposure == -999) {
        DeleteFitsItem("EXPTIME");
    } else {
        const std::string seconds = FloatToFitsString(ExposureValue(ExposureSeconds, exposure));
        set("EXPTIME", seconds);
        set("EXPOSURE", seconds);
        if (letters)
            set("COMMENTC", ", SHIFTIME * CCDHEIGH, time to shift all lines from the CCD ");
    }
    whole("SNAPSHOT", GetNumberExposures());
    const int each = GetEachExposure();
    if (each == -999)
        DeleteFitsItem("EACHSNAP");
    else
        set("EACHSNAP", FloatToFitsString(ExposureValue(EachExposureSeconds, each)));
    real("PIXWIDTH", GetXPixelSize());
    real("PIXHEIGH", GetYPixelSize());
    real("CCD-TEMP", GetTemperature());
    real("RESPONSE", GetResponseFactor());
    real("GAIN", GetEGain());
    real("FOCALLEN", GetFocalLength());
    real("APERTURE", GetAperture());
    set("FILTER", GetFilter());
    set("BACKGRND", kp::IntToStr(GetBackground()));
    set("RANGE", kp::IntToStr(GetRange()));
    set("HISTORY1", GetHistory());
    whole("PEDESTAL", GetPedestal());
    const int track = GetTrackTime();
    if (track == -999)
        DeleteFitsItem("TRAKTIME");
    else
        set("TRAKTIME", kp::IntToStr(int64_t(track) * 100));
    set("DATAMAX", kp::IntToStr(GetSatLevel()));
    std::string drift = GetDriftScan();
    if (MirroredFlag)
        drift = drift == "+Y" ? "-Y" : drift == "-Y" ? "+Y" : drift;
    set("DRIFTSCN", drift);
    real("SHIFTIME", GetShiftime());
    const double dec = GetDeclination();
    const double ra = GetRightAscension();
    set("DECLINAT", FloatToFitsString(dec));
    set("RIGHTACE", FloatToFitsString(ra));

    Wcs->SetCameraValues(GetXPixelSize(), GetYPixelSize(), GetFocalLength(), GetHeight(), GetWidth());
    Wcs->SetDriftValues(GetShiftime(), ra, dec);
    const bool computable = Wcs->DriftToWcs() == 0;
    // A plate solution of another program stays as it is, but not on reversed
    // pixels, which it no longer describes; the matrix this program writes is
    // its own.
    const bool foreignWcs = kept && ForeignWcsCards(kv);
    const char* const wcsKeys[] = {"CTYPE1", "CTYPE2", "CRVAL1", "CRVAL2", "CRPIX1", "CRPIX2", "CDELT1",
                                   "CDELT2", "PC1_1",  "PC1_2",  "PC2_1",  "PC2_2",  "CROTA1", "CROTA2"};
    if (foreignWcs && !MirroredFlag) {
        // kept as it is
    } else if (MirroredFlag || !computable) {
        DropForeignWcs(kv);
        for (const char* k : wcsKeys)
            DeleteFitsItem(k);
        if (MirroredFlag)
            DeleteFitsItem("EQUINOX");
    } else {
        set("CTYPE1", Wcs->CTYPE1);
        set("CTYPE2", Wcs->CTYPE2);
        set("CRVAL1", FloatToFitsString(Wcs->CRVAL1));
        set("CRVAL2", FloatToFitsString(Wcs->CRVAL2));
        set("CRPIX1", FloatToFitsString(Wcs->CRPIX1));
        set("CRPIX2", FloatToFitsString(Wcs->CRPIX2));
        set("CDELT1", FloatToFitsString(Wcs->CDELT1));
        set("CDELT2", FloatToFitsString(Wcs->CDELT2));
        set("PC1_1", FloatToFitsString(Wcs->PC1_1));
        set("PC1_2", FloatToFitsString(Wcs->PC1_2));
        set("PC2_1", FloatToFitsString(Wcs->PC2_1));
        set("PC2_2", FloatToFitsString(Wcs->PC2_2));
        // The matrix holds the orientation; a rotation beside it would be a
        // second, contradicting one.
        DeleteFitsItem("CROTA1");
        DeleteFitsItem("CROTA2");
        set("EQUINOX", FloatToFitsString(2000));
    }
    if (ra >= 740)
        DeleteFitsItem("OBJCTRA");
    else
        set("OBJCTRA", FormatDMS(static_cast<long double>(ra) / 15));
    if (dec >= 600)
        DeleteFitsItem("OBJCTDEC");
    else
        set("OBJCTDEC", FormatDMS(dec));
    set("KINDIMG", GetKindImg());
    whole("CCDHEIGH", GetCCDHeight());
    whole("RAMPSTAR", GetRampStart());
    whole("RAMPEND", GetRampEnd());
    if (ours) {
        // Every position is written, the empty ones as bare COMMENT cards, so
        // that the cards read back in the same places.
        setAlways("COMMENT1", GetNote());
        setAlways("COMMENT2", GetUser1());
        setAlways("COMMENT3", GetUser2());
        setAlways("COMMENT4", GetUser3());
        setAlways("COMMENT5", GetUser4());
        setAlways("COMMENT6", GetComment6());
        setAlways("COMMENT7", GetAnOtherNote());
    }
    if (!SourceFileName.empty())
        set("COMMENT9", SourceFileName.size() > 60 ? SourceFileName.substr(SourceFileName.size() - 60)
                                                    : SourceFileName);
    DeleteFitsItem("END");
    set("END", " ");
}

void TFileInfo::FitsToSbigInfo()
{
    const kp::TStringList& kv = FitsHeader->KeyValues;
    auto text = [&](const char* key) { return kp::Trim(kv.Values(key)); };
    auto realOf = [&](const char* key, const std::string& t) { return Real(key, t, FileName); };
    auto real = [&](const char* key, double def) -> double {
        const std::string t = text(key);
        return t.empty() ? def : static_cast<double>(realOf(key, t));
    };
    auto whole = [&](const char* key, int def) { return kp::StrToIntDef(text(key), def); };
    auto wholeStrict = [&](const char* key) {
        const std::string t = text(key);
        try {
            return kp::StrToInt(t);
        } catch (const kp::EConvertError&) {
            throw kp::ItemConvertError(key, t, FileName, true);
        }
    };

    SetWidth(wholeStrict("NAXIS1"));
    SetHeight(wholeStrict("NAXIS2"));
    const std::string dateObs = text("DATE-OBS");
    if (dateObs.empty()) {
        kp::ShowMessage(" Can not find DATE-OBS , set it to 2000-01-01 ");
        SetDate("01/01/00");
    } else {
        try {
            SetDate(DateFitsToSbig(dateObs));
        } catch (const kp::EConvertError&) {
            throw kp::ItemConvertError("DATE-OBS", dateObs, FileName, true);
        }
        // Said at the open, as for an SBIG file.
        FitsDate(*this);
    }
    std::string time = text("TIME-OBS");
    if (time.empty())
        time = text("UT-START");
    if (time.empty() && dateObs.size() > 10 && dateObs[10] == 'T')
        time = kp::Trim(dateObs.substr(11));
    if (time.empty()) {
        kp::ShowMessage(" Can not find TIME-OBS , set it to 00:00:00 ");
        time = "00:00:00";
    }
    SetTimeObs(time);
    SetUser1(text("ORIGIN"));
    const std::string instrument = text("INSTRUME");
    Instrument = instrument.empty() ? std::string("unknown") : instrument;
    const std::string camera = Instrument.size() > 5 ? Instrument.substr(5) : std::string();
    SetCameraType(IsSbigCamera(camera) ? camera : std::string("xxx"));
    SetObserver(text("OBSERVER"));
    const std::string exptime = text("EXPTIME");
    if (exptime.empty()) {
        SetExposure(-999);
    } else {
        const long double s = realOf("EXPTIME", exptime);
        SetExposure(Cut(s * 100, "EXPTIME", exptime, FileName));
        ExposureSeconds = static_cast<double>(s);
    }
    SetNumberExposures(whole("SNAPSHOT", -999));
    const std::string eachsnap = text("EACHSNAP");
    if (eachsnap.empty()) {
        const int e = GetExposure();
        SetEachExposure(e != 0 ? e : -999);
    } else {
        const long double s = realOf("EACHSNAP", eachsnap);
        SetEachExposure(Cut(s * 100, "EACHSNAP", eachsnap, FileName));
        EachExposureSeconds = static_cast<double>(s);
    }
    SetXPixelSize(real("PIXWIDTH", -999));
    SetYPixelSize(real("PIXHEIGH", -999));
    SetTemperature(real("CCD-TEMP", -999));
    SetResponseFactor(real("RESPONSE", -999));
    SetEGain(real("GAIN", -999));
    SetDeclination(real("DECLINAT", 1000));
    SetRightAscension(real("RIGHTACE", 1000));
    SetFocalLength(real("FOCALLEN", -999));
    SetAperture(real("APERTURE", -999));
    SetFilter(text("FILTER"));
    SetBackground(whole("BACKGRND", 99));
    SetRange(whole("RANGE", 999));
    SetHistory(text("HISTORY1"));
    SetPedestal(whole("PEDESTAL", -999));
    // Written in hundredths, so read back in them.
    const std::string track = text("TRAKTIME");
    SetTrackTime(track.empty() ? -999 : Cut(realOf("TRAKTIME", track) / 100, "TRAKTIME", track, FileName));
    SetSatLevel(whole("DATAMAX", 65499));
    SetDriftScan(text("DRIFTSCN"));
    SetSecondsPerLine(real("SHIFTIME", -999));
    SetKindImg(text("KINDIMG"));
    SetCCDHeight(whole("CCDHEIGH", -999));
    SetRampStart(whole("RAMPSTAR", -999));
    SetRampEnd(whole("RAMPEND", -999));

    const std::string ctype1 = kv.Values("CTYPE1");
    const std::string ctype2 = kv.Values("CTYPE2");
    const long double crval1 = real("CRVAL1", GetRightAscension());
    const long double crval2 = real("CRVAL2", GetDeclination());
    const long double crpix1 = real("CRPIX1", GetWidth() * 0.5);
    const long double crpix2 = real("CRPIX2", GetHeight() * 0.5);
    const std::string cdelt1Text = text("CDELT1");
    const long double cdelt1 =
        cdelt1Text.empty() ? TCxx::ShiftTimeToDegrees(GetSecondsPerLine(), crval2) : realOf("CDELT1", cdelt1Text);
    const std::string cdelt2Text = text("CDELT2");
    const long double cdelt2 =
        cdelt2Text.empty() ? TCxx::PixelToDegrees2(GetFocalLength(), GetXPixelSize()) : realOf("CDELT2", cdelt2Text);
    SetCrota1(real("CROTA1", 90.009));
    SetCrota2(real("CROTA2", 90.009));
    // A line time left from another image must not stand for this one's.
    Wcs->Clear();
    Wcs->SetCameraValues(GetXPixelSize(), GetYPixelSize(), GetFocalLength(), GetHeight(), GetWidth());
    Wcs->SetWcsValues(ctype1, ctype2, crval1, crval2, crpix1, crpix2, cdelt1, cdelt2, GetCrota1(), GetCrota2());
    if (OwnAxesMatrix(kv)) {
        Wcs->PC1_1 = Wcs->PC2_2 = 0;
        Wcs->PC1_2 = Wcs->PC2_1 = 1;
    }
    Wcs->WcsToDrift();
    // The drift reading of another program's cards puts the centre elsewhere.
    long double centreRa = 0, centreDec = 0;
    if (ForeignSkyAt(GetWidth() * 0.5L, GetHeight() * 0.5L, centreRa, centreDec)) {
        Wcs->RIGHTACE = centreRa;
        Wcs->DECLINAT = centreDec;
    }
    // The program's own keywords hold the drift values; the standard cards are
    // derived from them and only stand in where a keyword is missing or unset.
    const double ownRa = GetRightAscension();
    const double ownDec = GetDeclination();
    if (kv.IndexOfName("RIGHTACE") < 0 || !(ownRa < 740 && ownRa > -740))
        SetRightAscension(static_cast<double>(Wcs->RIGHTACE));
    if (kv.IndexOfName("DECLINAT") < 0 || !(ownDec >= -90 && ownDec <= 90))
        SetDeclination(static_cast<double>(Wcs->DECLINAT));
    if (GetSecondsPerLine() == -999)
        SetSecondsPerLine(static_cast<double>(Wcs->SHIFTIME));

    SetObject(text("OBJECT"));
    SetTelescope(text("TELESCOP"));
    // Numbered comments are items only in headers of this program; in other
    // files they are that writer's comments, and ORIGIN keeps User_1.
    if (kv.IndexOfName("DRIFTSCN") >= 0) {
        SetAnOtherNote(text("COMMENT7"));
        SetComment6(text("COMMENT6"));
        SetNote(text("COMMENT1"));
        if (!text("COMMENT2").empty() || kv.IndexOfName("ORIGIN") < 0)
            SetUser1(text("COMMENT2"));
        SetUser2(text("COMMENT3"));
        SetUser3(text("COMMENT4"));
        SetUser4(text("COMMENT5"));
    }
    AddNewItems();
    HeaderSize = FitsHeader->GetHeaderSize();
    ImageBytes = GetImageSizeBytes();
}

bool TFileInfo::HasForeignWcs() const
{
    return IsFits != 0 && ForeignWcsCards(FitsHeader->KeyValues);
}

bool TFileInfo::ForeignSkyAt(long double x, long double y, long double& ra, long double& dec) const
{
    if (!ForeignWcsCards(FitsHeader->KeyValues))
        return false;
    return TFitsWcs(FitsHeader->KeyValues, GetWidth(), GetHeight()).PixelToSky(x, y, ra, dec);
}

int TFileInfo::ReadFitsFileInfo(const std::string& fileName)
{
    if (FitsHeader->LoadFileInfo(fileName) != 0)
        return -1;
    FileName = fileName; // named by the conversion errors of the mapping
    try {
        FitsToSbigInfo();
    } catch (const kp::EConvertError& e) {
        kp::ShowMessage(e.what());
        return -1;
    }
    IsFits = 1;
    FitsHeader->FitsDataFlag = 1;
    FileName = fileName;
    return 0;
}

int TFileInfo::WriteFitsFileInfo(const std::string& fileName, int /*noAsk*/)
{
    try {
        SbigToFitsInfo();
    } catch (const kp::EConvertError& e) {
        kp::ShowMessage(e.what());
        return -1;
    }
    if (FitsHeader->SaveFileInfo(fileName, HeaderSize) != 0)
        return -1;
    IsFits = 1;
    FitsHeader->FitsDataFlag = 1;
    FileName = fileName;
    // The pixels moved when the header needed more blocks.
    HeaderSize = FitsHeader->GetHeaderSize();
    return 0;
}
