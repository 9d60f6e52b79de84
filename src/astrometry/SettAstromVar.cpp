#include "astrometry/SettAstromVar.h"

#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "platform/Paths.h"

#include <climits>
#include <stdexcept>

namespace {

constexpr int32_t Marker = 123456;

const char* const DefaultLines[] = {
    "valid=123456",
    "MinMagGSC=9.0",
    "MaxMagGSC=16.0",
    "MaxPosError=0.4",
    "MaxPixelValue=64000",
    "NeverUsePlateConstants=0",
    "BoxSizeCentroid=11",
    "UseGSC_ACT=1",
    "AlgorithmToMesure=0",
    "KindOfFit=1",
    "MaxNumberRefStars=10000",
    "ReadTycho=0",
    "ReadGSC=1",
    "SqAperture=7",
    "SqApertureAnnulus=4",
    "MesureMag=1",
    "FirstLineImage=510",
    "LastLineImage=1000000000",
    "MidExByRa=0",
};

// An integer key, its reader fallback and the form's hard limits: a file
// value outside them (a negative box, an order of fit of 0, a star count
// whose row capacity overflows) is read as the fallback.
struct IntKey {
    const char* key;
    int32_t TSettAstromVar::*field;
    int32_t fallback;
    int32_t low, high;
};

const IntKey IntKeys[] = {
    {"NeverUsePlateConstants", &TSettAstromVar::NeverUsePlateConstants, 0, INT32_MIN, INT32_MAX},
    {"BoxSizeCentroid", &TSettAstromVar::BoxSizeCentroid, 11, 1, 555},
    {"UseGSC_ACT", &TSettAstromVar::UseGSC_ACT, 1, INT32_MIN, INT32_MAX},
    {"KindOfFit", &TSettAstromVar::KindOfFit, 1, 1, 30},
    {"MaxNumberRefStars", &TSettAstromVar::MaxNumberRefStars, 10000, 3, 400000},
    {"ReadTycho", &TSettAstromVar::ReadTycho, 0, INT32_MIN, INT32_MAX},
    {"ReadGSC", &TSettAstromVar::ReadGSC, 1, INT32_MIN, INT32_MAX},
    {"SqAperture", &TSettAstromVar::SqAperture, 7, 1, 65},
    {"SqApertureAnnulus", &TSettAstromVar::SqApertureAnnulus, 4, 1, 65},
    {"MesureMag", &TSettAstromVar::MesureMag, 1, INT32_MIN, INT32_MAX},
    {"FirstLineImage", &TSettAstromVar::FirstLineImage, 0, 0, 1000000000},
    {"LastLineImage", &TSettAstromVar::LastLineImage, 1000000000, 0, 1000000000},
    {"MidExByRa", &TSettAstromVar::MidExByRa, 0, INT32_MIN, INT32_MAX},
};

int32_t ReadInt(const kp::TStringList& list, const IntKey& k)
{
    const int v = kp::StrToIntDef(list.Values(k.key), k.fallback);
    return v < k.low || v > k.high ? k.fallback : v;
}

std::string Magnitude(long double v)
{
    return kp::FixedStr(v, 4, 2);
}

const std::string NoRecord = " Can not store Settings Astrometry , TFormSettAstrom sav=NULL";

} // namespace

TSettAstromVar TSettAstromModel::WorkingDefaults()
{
    TSettAstromVar v;
    v.valid = Marker;
    v.MinMagGSC = 11;
    v.MaxMagGSC = 14;
    v.MaxPosError = 0.9L;
    v.MaxPixelValue = 70000;
    v.NeverUsePlateConstants = 0;
    v.BoxSizeCentroid = 7;
    v.UseGSC_ACT = 1;
    v.AlgorithmToMesure = 0;
    v.KindOfFit = 4;
    v.MaxNumberRefStars = 70000;
    v.ReadTycho = 0;
    v.ReadGSC = 1;
    v.SqAperture = 7;
    v.SqApertureAnnulus = 4;
    v.MesureMag = 0;
    v.FirstLineImage = 0;
    v.LastLineImage = 1000000000;
    v.MidExByRa = 0;
    return v;
}

void TSettAstromModel::SetStringListToDefault()
{
    List.Clear();
    for (const char* line : DefaultLines)
        List.Add(line);
}

void TSettAstromModel::SetVariablesToDefault()
{
    const int32_t usePlate = Working.UsePlateConstants;
    Working = WorkingDefaults();
    Working.UsePlateConstants = usePlate;
}

void TSettAstromModel::SetImageLinesToDefault()
{
    Working.FirstLineImage = 0;
    Working.LastLineImage = 1000000000;
}

void TSettAstromModel::VariablesToStringList()
{
    try {
        const TSettAstromVar& w = Working;
        List.SetValue("valid", kp::IntToStr(w.valid));
        List.SetValue("MinMagGSC", Magnitude(w.MinMagGSC));
        List.SetValue("MaxMagGSC", Magnitude(w.MaxMagGSC));
        List.SetValue("MaxPosError", Magnitude(w.MaxPosError));
        List.SetValue("MaxPixelValue", kp::FixedStr(w.MaxPixelValue, 10, 0));
        List.SetValue("NeverUsePlateConstants", kp::IntToStr(w.NeverUsePlateConstants));
        List.SetValue("BoxSizeCentroid", kp::IntToStr(w.BoxSizeCentroid));
        List.SetValue("UseGSC_ACT", kp::IntToStr(w.UseGSC_ACT));
        List.SetValue("AlgorithmToMesure", kp::IntToStr(w.AlgorithmToMesure));
        List.SetValue("KindOfFit", kp::IntToStr(w.KindOfFit));
        List.SetValue("MaxNumberRefStars", kp::IntToStr(w.MaxNumberRefStars));
        List.SetValue("ReadTycho", kp::IntToStr(w.ReadTycho));
        List.SetValue("ReadGSC", kp::IntToStr(w.ReadGSC));
        List.SetValue("SqAperture", kp::IntToStr(w.SqAperture));
        List.SetValue("SqApertureAnnulus", kp::IntToStr(w.SqApertureAnnulus));
        List.SetValue("MesureMag", kp::IntToStr(w.MesureMag));
        List.SetValue("FirstLineImage", kp::IntToStr(w.FirstLineImage));
        List.SetValue("LastLineImage", kp::IntToStr(w.LastLineImage));
        List.SetValue("MidExByRa", kp::IntToStr(w.MidExByRa));
    } catch (...) {
        kp::ShowMessage(" Error in TFormSettAstrom::VariablesToStringList(), string list is set to default ");
        SetStringListToDefault();
        SetVariablesToDefault();
    }
    if (Working.valid != Marker) {
        SetStringListToDefault();
        SetVariablesToDefault();
        kp::ShowMessage(" Error asigning Variables to string list in  TFormSettAstrom::VariablesToStringList() ");
    }
}

void TSettAstromModel::StringListToVariables()
{
    // Read into a copy so that a bad real leaves no half-read settings behind
    // (they would reach set/settast.ini at the end of the program).
    TSettAstromVar v = Working;
    v.valid = kp::StrToIntDef(List.Values("valid"), -1);
    v.MinMagGSC = kp::StrToFloat(List.Values("MinMagGSC"));
    v.MaxMagGSC = kp::StrToFloat(List.Values("MaxMagGSC"));
    v.MaxPosError = kp::StrToFloat(List.Values("MaxPosError"));
    const std::string pixel = List.Values("MaxPixelValue");
    v.MaxPixelValue = kp::StrToFloat(pixel);
    // The star measurer takes it as an int.
    if (v.MaxPixelValue < 100 || v.MaxPixelValue > 1000000)
        throw kp::EConvertError("MaxPixelValue=" + pixel + " is outside 100 to 1000000");
    for (const IntKey& k : IntKeys)
        v.*k.field = ReadInt(List, k);
    v.AlgorithmToMesure = static_cast<int8_t>(kp::StrToIntDef(List.Values("AlgorithmToMesure"), 0) & 0xFF);
    Working = v;
}

void TSettAstromModel::LoadStringList()
{
    const std::string path = kp::ProgramFile(SettingsFileName);
    if (!kp::FileExists(path)) {
        SetVariablesToDefault();
        SetStringListToDefault();
        kp::ShowMessage(" Can not open " + path + " - using defaults for Settings ");
        return;
    }
    try {
        kp::TStringList loaded;
        loaded.LoadFromFile(path);
        List = loaded;
    } catch (const std::exception&) {
        kp::ShowMessage("Can not open " + path + " will use defaults ");
        SetStringListToDefault();
    }
    if (List.Values("valid") != "123456")
        kp::ShowMessage(" Error loading string list in  TFormSettAstrom::LoadStringList() ");
}

void TSettAstromModel::SaveStringList()
{
    const std::string path = kp::ProgramFile(SettingsFileName);
    kp::ForceDirectories(kp::ExtractFileDir(path));
    SaveStringList(path);
}

void TSettAstromModel::LoadStringList(const std::string& fileName)
{
    if (!kp::FileExists(fileName)) {
        SetVariablesToDefault();
        SetStringListToDefault();
        kp::ShowMessage(" Can not open " + fileName +
                        " - using defaults for Settings  - TFormSettAstrom::LoadStringList(AnsiString FileName)");
        return;
    }
    kp::TStringList loaded;
    loaded.LoadFromFile(fileName); // EFOpenError reaches the caller; the list stays
    List = loaded;
    if (List.Values("valid") != "123456")
        kp::ShowMessage(" Error loading string list in  TFormSettAstrom::LoadStringList(AnsiString FileName) ");
}

void TSettAstromModel::SaveStringList(const std::string& fileName)
{
    if (!List.SaveToFile(fileName, "\r\n"))
        throw std::runtime_error("Datei " + fileName + " kann nicht erstellt werden");
}

void TSettAstromModel::SetSettAstromVar(TSettAstromVar* record)
{
    Attached = record;
    AttachedLast = record;
}

void TSettAstromModel::GetVariablesFromSettAstromVar()
{
    if (Attached == nullptr) {
        kp::ShowMessage(NoRecord);
        return;
    }
    if (Attached->valid != Marker)
        kp::ShowMessage(" Error in TFormSettAstrom::GetVariablesFromSettAstromVar() ");
    Working = *Attached;
    VariablesToStringList();
}

void TSettAstromModel::SetVariablesInSettAstromVar()
{
    if (Attached == nullptr) {
        kp::ShowMessage(NoRecord);
        return;
    }
    if (Working.valid != Marker)
        kp::ShowMessage(" Error in TFormSettAstrom::SetVariablesInSettAstromVar() ");
    *Attached = Working;
}

void TSettAstromModel::ReleaseSettAstromVar(const TSettAstromVar* record)
{
    if (Attached != nullptr && AttachedLast == record) {
        Attached = nullptr;
        AttachedLast = nullptr;
    }
}
