/*
 * Checks a settings file before its values are used and describes the first fault it meets. The
 * checks run from the outside in: kind and size of the file, its ending, the form of its lines,
 * the marker, then the single values. Later checks rely on earlier ones, so their order matters.
 */
#include "astrometry/ImageSettingsFile.h"

#include "astrometry/SettAstromVar.h"
#include "platform/File.h"
#include "platform/NumText.h"
#include "platform/Paths.h"
#include "platform/StringList.h"

#include <exception>

namespace {

// 1048576 bytes; a file of exactly this size still passes.
constexpr int64_t MaxSettingsFileSize = 1 << 20;

// These keys may be absent; one that is present must hold an integer.
const char* const IntegerKeys[] = {"NeverUsePlateConstants", "BoxSizeCentroid", "UseGSC_ACT", "AlgorithmToMesure",
                                   "KindOfFit", "MaxNumberRefStars", "ReadTycho", "ReadGSC", "SqAperture",
                                   "SqApertureAnnulus", "MesureMag", "FirstLineImage", "LastLineImage", "MidExByRa"};

// The conversion reports bad text by throwing, which is turned into false here.
bool IsInteger(const std::string& text)
{
    try {
        kp::StrToInt(text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

std::string ImageSettingsFileFault(const std::string& path)
{
    if (kp::IsNotRegularFile(path))
        return "it is not a regular file";
    const int64_t size = kp::FileSize(path);
    if (size < 0)
        return "the file cannot be read";
    // Tested before the read, so an oversized file is never loaded into memory.
    if (size > MaxSettingsFileSize)
        return "the file is too large for a settings file";
    std::string bytes;
    if (!kp::ReadWholeFile(path, bytes))
        return "the file cannot be read";
    // A missing final line break is taken as the sign of an incomplete write.
    if (bytes.empty() || bytes.back() != '\n')
        return "the file is cut short";
    kp::TStringList list;
    list.SetText(bytes);
    // Blank lines are allowed, and the message counts lines from 1.
    for (int i = 0; i < list.Count(); ++i)
        if (!kp::Trim(list[i]).empty() && list[i].find('=') == std::string::npos)
            return "line " + kp::IntToStr(i + 1) + " is no key=value line";
    if (list.Values("valid") != "123456")
        return "valid is not 123456";
    for (const char* key : IntegerKeys)
        if (list.IndexOfName(key) >= 0 && !IsInteger(list.Values(key)))
            return std::string(key) + "=" + list.Values(key) + " is no integer";
    // Unlike the integer keys, these four must be present.
    for (const char* key : {"MinMagGSC", "MaxMagGSC", "MaxPosError", "MaxPixelValue"}) {
        long double v;
        if (list.IndexOfName(key) < 0)
            return std::string(key) + " is missing";
        if (!kp::TryStrToFloat(list.Values(key), v))
            return std::string(key) + "=" + list.Values(key) + " is no number";
    }
    // Reached only when the four real values are known to be numbers.
    return RealKeyOutsideLimits(list);
}
