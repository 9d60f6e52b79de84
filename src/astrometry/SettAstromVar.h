// The astrometry settings of one image window, and the settings form's side
// of them that needs no window: its working values, its settings list and the
// settings files set/settast.ini and <image>.in1.
//
// Settings files are key=value lines ended by CR LF (LF alone is read too);
// keys are found without regard to case, the first line with a key counts,
// lines with other keys are kept and written back in place.
//
// Reading a settings list never fails: a missing key, text that is no number
// or a value outside the form's hard limits reads as the key's default, and
// one message names the file and each such key; every other key keeps its
// value. The marker valid is such a key: a file without valid=123456 is read
// all the same. UsePlateConstants is in no file and is never read.
#pragma once
#include "platform/StringList.h"

#include <cstdint>
#include <string>

struct TSettAstromVar {
    int32_t valid = 123456; // 123456 when the record holds settings
    long double MinMagGSC = 10;
    long double MaxMagGSC = 18;
    long double MaxPosError = 0.9L; // arc seconds
    long double MaxPixelValue = 70000;
    int32_t BoxSizeCentroid = 7;
    int32_t KindOfFit = 3;
    int32_t MaxNumberRefStars = 50000;
    int32_t UsePlateConstants = 0;
    int32_t NeverUsePlateConstants = 0;
    int32_t FirstLineImage = 0;
    int32_t LastLineImage = 1000000000;
    int32_t UseGSC_ACT = 1;
    int32_t ReadTycho = 0;
    int32_t ReadGSC = 1;
    int32_t SqAperture = 7;
    int32_t SqApertureAnnulus = 4;
    int32_t MesureMag = 0;
    int32_t MidExByRa = 0;
    int8_t AlgorithmToMesure = 1;
};

// The settings form's working values, settings list and attached records.
// Every message goes through kp::Dialogs with the form's own texts.
class TSettAstromModel {
public:
    TSettAstromVar Working = WorkingDefaults();
    kp::TStringList List;
    TSettAstromVar* Attached = nullptr;               // not owned
    TSettAstromVar* AttachedLast = nullptr;           // not owned
    std::string SettingsFileName = "set/settast.ini"; // below the program folder
    std::string ListSource;                           // the file the list was loaded from

    static TSettAstromVar WorkingDefaults();

    void SetStringListToDefault();
    void SetVariablesToDefault(); // UsePlateConstants stays
    void SetImageLinesToDefault();
    void VariablesToStringList();
    void StringListToVariables();
    void LoadStringList();
    void SaveStringList();
    void LoadStringList(const std::string& fileName);
    // Raises std::runtime_error ("Datei <name> kann nicht erstellt werden")
    // when the file cannot be written; the old file then stays as it was.
    void SaveStringList(const std::string& fileName);

    // set/settast.ini as read at start, and the values read from it.
    void KeepFileSettings();
    // Writes set/settast.ini at the end of the program: the file as read at
    // start, with only the keys whose working value differs from what was
    // read (and keys it lacked) set from the working values.
    void SaveChangedSettings();

    void SetSettAstromVar(TSettAstromVar* record);
    void GetVariablesFromSettAstromVar();
    void SetVariablesInSettAstromVar();
    // An image window closes while the program runs: when its record is the
    // one attached last and a record is attached, both references are cleared.
    void ReleaseSettAstromVar(const TSettAstromVar* record);

private:
    kp::TStringList FileList;
    TSettAstromVar FileValues = WorkingDefaults();
    std::string reported_; // the last message about keys that took their default
};

// The first of MinMagGSC, MaxMagGSC, MaxPosError, MaxPixelValue whose number
// lies outside the form's hard limits, as "key=text is outside low to high";
// "" when there is none.
std::string RealKeyOutsideLimits(const kp::TStringList& list);
