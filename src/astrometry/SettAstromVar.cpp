/*
 * Keeps one set of astrometry settings in three forms, a working record, a key=value list and a
 * settings file, and converts between them. A load fills only the list; StringListToVariables then
 * checks it key by key against the tables of limits and fills the working record, and
 * VariablesToStringList goes the other way. The record of an image window is reached through an
 * attached pointer and copied in or out whole. KeepFileSettings has to follow the first read,
 * because SaveChangedSettings compares the working values with that snapshot to decide which lines
 * to change.
 */
#include "astrometry/SettAstromVar.h"

#include "platform/Dialogs.h"
#include "platform/NumText.h"
#include "platform/Paths.h"

#include <climits>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// The same number stands as text in DefaultLines and as the initial value of
// TSettAstromVar::valid. The three must change together, or a default list would be reported as
// bad.
constexpr int32_t Marker = 123456;

// Same keys in the same order as KeyTexts. The values are not those of WorkingDefaults: MinMagGSC
// is 9 here and 11 there.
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

// A key read from the list, its default and the form's hard limits: a file
// value outside them (a negative box, an order of fit of 0, a star count
// whose row capacity overflows) is read as the default.
struct RealKey {
    const char* key;
    long double TSettAstromVar::*field;
    // Both limits are inclusive: MinMagGSC=23 is accepted, 23.5 is read as 9.
    long double fallback, low, high;
};

const RealKey RealKeys[] = {
    {"MinMagGSC", &TSettAstromVar::MinMagGSC, 9, -3, 23},
    {"MaxMagGSC", &TSettAstromVar::MaxMagGSC, 16, -3, 23},
    {"MaxPosError", &TSettAstromVar::MaxPosError, 0.4L, 0.01L, 4},
    // The star measurer takes it as an int.
    {"MaxPixelValue", &TSettAstromVar::MaxPixelValue, 64000, 100, 1000000},
};

// AlgorithmToMesure has no row, since it is an int8_t and field can point only to int32_t members;
// StringListToVariables reads it separately. A row from INT32_MIN to INT32_MAX accepts whatever
// ReadInteger can read.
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

std::string Magnitude(long double v)
{
    return kp::FixedStr(v, 4, 2);
}

// The nineteen keys in the standard order with their value texts as written.
std::vector<std::pair<const char*, std::string>> KeyTexts(const TSettAstromVar& w)
{
    // SaveChangedSettings compares two results of this function index by index, so the order must
    // not depend on the record.
    return {
        {"valid", kp::IntToStr(w.valid)},
        {"MinMagGSC", Magnitude(w.MinMagGSC)},
        {"MaxMagGSC", Magnitude(w.MaxMagGSC)},
        {"MaxPosError", Magnitude(w.MaxPosError)},
        {"MaxPixelValue", kp::FixedStr(w.MaxPixelValue, 10, 0)},
        {"NeverUsePlateConstants", kp::IntToStr(w.NeverUsePlateConstants)},
        {"BoxSizeCentroid", kp::IntToStr(w.BoxSizeCentroid)},
        {"UseGSC_ACT", kp::IntToStr(w.UseGSC_ACT)},
        {"AlgorithmToMesure", kp::IntToStr(w.AlgorithmToMesure)},
        {"KindOfFit", kp::IntToStr(w.KindOfFit)},
        {"MaxNumberRefStars", kp::IntToStr(w.MaxNumberRefStars)},
        {"ReadTycho", kp::IntToStr(w.ReadTycho)},
        {"ReadGSC", kp::IntToStr(w.ReadGSC)},
        {"SqAperture", kp::IntToStr(w.SqAperture)},
        {"SqApertureAnnulus", kp::IntToStr(w.SqApertureAnnulus)},
        {"MesureMag", kp::IntToStr(w.MesureMag)},
        {"FirstLineImage", kp::IntToStr(w.FirstLineImage)},
        {"LastLineImage", kp::IntToStr(w.LastLineImage)},
        {"MidExByRa", kp::IntToStr(w.MidExByRa)},
    };
}

// Turns the exception of StrToInt into false, so that bad text is handled like a failed
// TryStrToFloat; out then keeps its value.
bool ReadInteger(const std::string& text, int& out)
{
    try {
        out = kp::StrToInt(text);
        return true;
    } catch (const kp::EConvertError&) {
        return false;
    }
}

// Collects the keys that took their default, for one message per read.
class BadKeys {
public:
    // Holds a reference, so the list must outlive this object; the source name is a copy.
    BadKeys(const kp::TStringList& list, std::string source) : list_(list), source_(std::move(source)) {}

    // Whether the key's text is a number of its kind within low to high;
    // otherwise its complaint is noted.
    bool Check(const char* key, bool parsed, bool inRange, long double low, long double high,
               const std::string& fallback, const char* kind)
    {
        if (parsed && inRange)
            return true;
        // Text that did not parse is reported as such before the range is looked at, because
        // inRange was then not worked out from the text.
        if (!parsed)
            return Check(key, false, fallback, kind);
        // BoxSizeCentroid=600 in a list without a file gives "BoxSizeCentroid=600 in the settings
        // list is outside 1 to 555; the default 11 is used".
        return Complain(key, "is outside " + kp::FloatToStr(low) + " to " + kp::FloatToStr(high), fallback);
    }
    // The same for a number of any value.
    bool Check(const char* key, bool parsed, const std::string& fallback, const char* kind)
    {
        return parsed || Complain(key, std::string("is not ") + kind, fallback);
    }
    // Whether the key holds the marker of a settings list.
    bool CheckMarker(const char* key, const std::string& marker)
    {
        // Compares texts, not numbers: 0123456 is refused although its value is the same.
        return list_.Values(key) == marker || Complain(key, "is not " + marker, marker);
    }
    const std::string& Text() const { return lines_; }

private:
    // Notes why the key took its default; false.
    bool Complain(const char* key, const std::string& complaint, const std::string& fallback)
    {
        // The break goes before each line but the first, so the text stays empty while no key is
        // bad, which is what StringListToVariables tests.
        if (!lines_.empty())
            lines_ += "\n";
        if (list_.IndexOfName(key) < 0)
            lines_ += std::string(key) + " is missing in " + source_;
        else
            lines_ += std::string(key) + "=" + list_.Values(key) + " in " + source_ + " " + complaint;
        lines_ += "; the default " + fallback + " is used";
        return false;
    }

    const kp::TStringList& list_;
    std::string source_;
    std::string lines_;
};

void WriteList(const kp::TStringList& list, const std::string& path)
{
    const kp::TWriteResult written = list.SaveToFile(path, "\r\n");
    if (!written)
        throw std::runtime_error(written.Message("Datei " + path + " kann nicht erstellt werden"));
}

std::string ProgramSettingsPath(const std::string& name)
{
    const std::string path = kp::ProgramFile(name);
    // The folder is made first, so that the write does not fail merely because it is not there
    // yet.
    kp::ForceDirectories(kp::ExtractFileDir(path));
    return path;
}

const std::string NoRecord = " Can not store Settings Astrometry , TFormSettAstrom sav=NULL";

} // namespace

TSettAstromVar TSettAstromModel::WorkingDefaults()
{
    // The initialisers of TSettAstromVar differ from these values, for instance KindOfFit 3 and
    // MaxNumberRefStars 50000, so they have to be set here. UsePlateConstants is not assigned and
    // keeps its initial 0.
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
    // With an empty source a later message speaks of the settings list instead of naming a file
    // these lines did not come from.
    ListSource.clear();
    List.Clear();
    for (const char* line : DefaultLines)
        List.Add(line);
}

void TSettAstromModel::SetVariablesToDefault()
{
    // Taken aside because the next assignment replaces the whole record and would bring a 0 here.
    const int32_t usePlate = Working.UsePlateConstants;
    Working = WorkingDefaults();
    Working.UsePlateConstants = usePlate;
}

void TSettAstromModel::SetImageLinesToDefault()
{
    // Only the working values change; the list keeps its old lines until VariablesToStringList
    // runs.
    Working.FirstLineImage = 0;
    Working.LastLineImage = 1000000000;
}

void TSettAstromModel::VariablesToStringList()
{
    try {
        for (const auto& [key, text] : KeyTexts(Working))
            List.SetValue(key, text);
    } catch (...) {
        kp::ShowMessage(" Error in TFormSettAstrom::VariablesToStringList(), string list is set to default ");
        SetStringListToDefault();
        SetVariablesToDefault();
    }
    // Neither the record with a wrong marker nor the list just written from it is kept. After the
    // handler above the marker is right again, so no second message follows.
    if (Working.valid != Marker) {
        SetStringListToDefault();
        SetVariablesToDefault();
        kp::ShowMessage(" Error asigning Variables to string list in  TFormSettAstrom::VariablesToStringList() ");
    }
}

void TSettAstromModel::StringListToVariables()
{
    BadKeys bad(List, ListSource.empty() ? "the settings list" : ListSource);
    TSettAstromVar& v = Working;
    // A missing or wrong marker is one bad key among others: the values of the
    // file stay good, and no later write of the list resets them.
    const std::string marker = kp::IntToStr(Marker);
    bad.CheckMarker("valid", marker);
    v.valid = Marker;
    for (const RealKey& k : RealKeys) {
        long double x = 0;
        const bool parsed = kp::TryStrToFloat(List.Values(k.key), x);
        const bool ok = bad.Check(k.key, parsed, x >= k.low && x <= k.high, k.low, k.high,
                                  k.field == &TSettAstromVar::MaxPixelValue ? kp::FixedStr(k.fallback, 10, 0)
                                                                            : Magnitude(k.fallback),
                                  "a number");
        // A rejected text stays in List; only the working value takes the default. MaxPosError=5
        // lies above 4 and gives 0.4.
        v.*k.field = ok ? x : k.fallback;
    }
    for (const IntKey& k : IntKeys) {
        int x = 0;
        const bool parsed = ReadInteger(List.Values(k.key), x);
        const bool ok = bad.Check(k.key, parsed, x >= k.low && x <= k.high, k.low, k.high, kp::IntToStr(k.fallback),
                                  "a whole number");
        v.*k.field = ok ? x : k.fallback;
    }
    int algorithm = 0;
    if (!bad.Check("AlgorithmToMesure", ReadInteger(List.Values("AlgorithmToMesure"), algorithm), "0",
                   "a whole number"))
        algorithm = 0;
    // Keeps the low eight bits, as the field is one byte wide: 257 becomes 1 and 255 becomes -1.
    v.AlgorithmToMesure = static_cast<int8_t>(algorithm & 0xFF);
    // A file read again (each new image window reads set/settast.ini) says
    // once what it lacks.
    if (!bad.Text().empty() && bad.Text() != reported_) {
        // Not cleared by a later read without complaints, so the same text does not come up again
        // after it. Another file changes the text through its path and is reported.
        reported_ = bad.Text();
        kp::ShowMessage(bad.Text());
    }
}

std::string RealKeyOutsideLimits(const kp::TStringList& list)
{
    for (const RealKey& k : RealKeys) {
        long double x = 0;
        // Text that is no number is passed over here; StringListToVariables is the one to complain
        // about it.
        if (kp::TryStrToFloat(list.Values(k.key), x) && (x < k.low || x > k.high))
            return std::string(k.key) + "=" + list.Values(k.key) + " is outside " + kp::FloatToStr(k.low) + " to " +
                   kp::FloatToStr(k.high);
    }
    return "";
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
        // Read into a separate list, so that List and ListSource change together and only after
        // the read has succeeded. Working is not touched until StringListToVariables runs.
        kp::TStringList loaded;
        loaded.LoadFromFile(path);
        List = loaded;
        ListSource = path;
    } catch (const std::exception&) {
        kp::ShowMessage("Can not open " + path + " will use defaults ");
        SetStringListToDefault();
    }
}

void TSettAstromModel::SaveStringList()
{
    SaveStringList(ProgramSettingsPath(SettingsFileName));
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
    ListSource = fileName;
}

void TSettAstromModel::SaveStringList(const std::string& fileName)
{
    WriteList(List, fileName);
}

void TSettAstromModel::KeepFileSettings()
{
    // To be called after StringListToVariables and before a setting is changed: list and values
    // must describe the same state of the file, or SaveChangedSettings would miss a change.
    FileList = List;
    FileValues = Working;
}

void TSettAstromModel::SaveChangedSettings()
{
    // Comes first because it resets a Working with a wrong marker to the defaults, which has to
    // happen before the comparison.
    VariablesToStringList();
    kp::TStringList out = FileList;
    const auto was = KeyTexts(FileValues);
    const auto now = KeyTexts(Working);
    // Texts are compared, so a change too small to alter the formatted text is not written. A file
    // line BoxSizeCentroid=600, read as 11, stays 600 while the working value is 11 and becomes 7
    // once that is 7. Without a call of KeepFileSettings the kept list is empty and all nineteen
    // keys are written.
    for (size_t i = 0; i < now.size(); ++i)
        if (now[i].second != was[i].second || out.IndexOfName(now[i].first) < 0)
            out.SetValue(now[i].first, now[i].second);
    WriteList(out, ProgramSettingsPath(SettingsFileName));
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
    // The copy is made in spite of the message. VariablesToStringList then finds the wrong marker
    // and puts the defaults into Working and List; UsePlateConstants stays as the record had it.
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
    // The message does not stop the copy, which takes the whole record, marker and
    // UsePlateConstants included.
    if (Working.valid != Marker)
        kp::ShowMessage(" Error in TFormSettAstrom::SetVariablesInSettAstromVar() ");
    *Attached = Working;
}

void TSettAstromModel::ReleaseSettAstromVar(const TSettAstromVar* record)
{
    // Compares addresses without reading the record. Has to run before the next copy in or out
    // once a record is freed, or that copy would go through a dangling pointer.
    if (Attached != nullptr && AttachedLast == record) {
        Attached = nullptr;
        AttachedLast = nullptr;
    }
}
