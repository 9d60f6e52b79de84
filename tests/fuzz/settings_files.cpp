// The settings files from bytes: an image's settings file as the check before
// taking it and the program-wide reader see it, and the list and folder files
// of set/. What the settings form takes from a file and writes, it takes
// again as it is.
#include "astrometry/ImageSettingsFile.h"
#include "astrometry/SettAstromLists.h"
#include "astrometry/SettAstromVar.h"

#include "platform/File.h"
#include "platform/ScriptedDialogs.h"

#include "synthetic/CatalogueFixtures.h"

#include <cstdint>
#include <string>
#include <tuple>

#ifdef KESTRAVA_FUZZ_SEEDS
int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    kp::ScopedScriptedDialogs quiet;
    const std::string dir = argv[1];
    TSettAstromModel model;
    model.SetVariablesToDefault();
    model.SetStringListToDefault();
    model.VariablesToStringList();
    model.SaveStringList(dir + "/seed0");
    kf::WriteBytes(dir + "/seed1", "valid=123456\r\nMinMagGSC=9,5\r\nBoxSizeCentroid=x\r\nOther=1\nMaxPixelValue=99\r\n");
    kf::WriteBytes(dir + "/seed2", std::string("D:\\Gsc\\\r\n/media/cd/\r\n\0tail", 26));
    return 0;
}
#else
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static kp::ScopedScriptedDialogs* quiet = new kp::ScopedScriptedDialogs;
    static const std::string dir = kf::FuzzFolder("fuzz-settings") + "/";
    quiet->Reset();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string in = dir + "image.in1";
    kf::WriteBytes(in, bytes);
    ImageSettingsFileFault(in);

    // The settings form's round: read, take the values, put them back, write.
    const auto round = [](const std::string& from, const std::string& to) {
        TSettAstromModel model;
        model.LoadStringList(from);
        model.StringListToVariables();
        model.VariablesToStringList();
        model.SaveStringList(to);
        const TSettAstromVar& v = model.Working;
        return std::tuple(v.valid, v.MinMagGSC, v.MaxMagGSC, v.MaxPosError, v.MaxPixelValue, v.BoxSizeCentroid,
                          v.KindOfFit, v.MaxNumberRefStars, v.NeverUsePlateConstants, v.FirstLineImage,
                          v.LastLineImage, v.UseGSC_ACT, v.ReadTycho, v.ReadGSC, v.SqAperture, v.SqApertureAnnulus,
                          v.MesureMag, v.MidExByRa, v.AlgorithmToMesure);
    };
    const auto once = round(in, dir + "once.ini");
    const auto twice = round(dir + "once.ini", dir + "twice.ini");
    const auto thrice = round(dir + "twice.ini", dir + "thrice.ini");
    // The text written may round a value once; what is written then stays.
    if (twice != thrice || std::get<0>(once) != std::get<0>(twice))
        __builtin_trap();

    const std::vector<std::string> entries = ReadListFile(in);
    if (WriteListFile(dir + "list.txt", entries) && ReadListFile(dir + "list.txt") != entries)
        __builtin_trap();
    const std::string folder = ReadFolderFile(in);
    kf::WriteBytes(dir + "folder.txt", bytes);
    if (!WriteFolderFile(dir + "folder.txt", folder) || ReadFolderFile(dir + "folder.txt") != folder)
        __builtin_trap();
    return 0;
}
#endif
