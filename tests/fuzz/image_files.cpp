// Whole image files from bytes: the first byte picks the kinds (SBIG or FITS)
// of the file and of what is written from it, the next four the band and the
// part, the rest is the file. It is read in
// bands and every derived file is written from it: parts, rectangles (image
// and text table), dark and flat lines, the three corrections (also in
// place) and the enlarged copy. What a writer says it wrote reads again with
// the size it must have, and a part with the pixels of its rows.
#include "files/BildN.h"

#include "platform/File.h"
#include "platform/ScriptedDialogs.h"

#include "synthetic/CatalogueFixtures.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace {

const char* const Kinds[] = {".st7", ".fit"};

} // namespace

#ifdef KESTRAVA_FUZZ_SEEDS

namespace {

std::string Rows(int width, int height, bool bigEndian)
{
    std::string rows;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            const uint16_t v = static_cast<uint16_t>(r * 977u + c * 131u);
            const char lo = static_cast<char>(v & 0xFF), hi = static_cast<char>(v >> 8);
            rows += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
        }
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    kp::ScopedScriptedDialogs quiet;
    const std::string dir = argv[1];
    const std::string scratch = kf::FuzzFolder("seeds-image") + "/";
    int k = 0;
    for (int kind : {0, 1}) {
        for (const auto& [w, h, ramp] : {std::tuple{6, 5, 0}, std::tuple{17, 9, 3}, std::tuple{1, 1, 0}}) {
            const std::string path = scratch + "seed" + Kinds[kind];
            kf::WriteBytes(path, std::string(2880, '\0'));
            TFileInfo fi;
            fi.SetWidth(w);
            fi.SetHeight(h);
            fi.SetExposure(1000);
            fi.SetRampStart(ramp);
            if (kind == 0)
                fi.SetItem("Shiftime", "0.17");
            if (fi.WriteFileInfo(path, 1) != 0)
                return 1;
            std::string bytes;
            kp::ReadWholeFile(path, bytes);
            bytes += Rows(w, h, kind == 1);
            for (int target : {0, 2}) {
                const std::string params = {static_cast<char>(kind | target), 1, 2, 1, 1};
                kf::WriteBytes(dir + "/seed" + std::to_string(k++), params + bytes);
            }
        }
    }
    return 0;
}

#else

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static kp::ScopedScriptedDialogs* dialogs = new kp::ScopedScriptedDialogs;
    static const std::string dir = kf::FuzzFolder("fuzz-image") + "/";
    if (size < 5)
        return 0;
    dialogs->Reset();
    const char* kind = Kinds[data[0] & 1];
    const std::string image = dir + "scan" + kind;
    kf::WriteBytes(image, std::string(reinterpret_cast<const char*>(data) + 5, size - 5));

    // One image object for all inputs, as a window keeps its own: a new one
    // fills a band of a million pixels first.
    static TBildN& b = *new TBildN;
    b.NegativesNotedFor.clear();
    if (b.FileInfo.ReadFileInfo(image) != 0)
        return 0;
    const int w = b.FileInfo.GetWidth(), h = b.FileInfo.GetHeight();
    // Sizes a header may claim but a fuzz input cannot fill are read as short
    // files; past these the run would only wait for zeros to be written.
    if (w < 1 || h < 1 || int64_t(w) * h > 20000)
        return 0;
    const int64_t pixels = int64_t(w) * h;
    const bool read = b.ReadPixels(0, pixels) == TBildN::ReadOk;
    const std::vector<uint16_t> all(b.Pixels.begin(), b.Pixels.begin() + (read ? pixels : 0));
    b.ReadPixels(data[1] % w + int64_t(data[2] % h) * w, data[3] * 7 + 1);

    const auto readsAs = [](const std::string& path, int width, int height) {
        TFileInfo back;
        if (back.ReadFileInfo(path) != 0 || back.GetWidth() != width || back.GetHeight() != height)
            __builtin_trap();
    };
    const int top = data[2] % h, rows = 1 + data[4] % (h - top);
    // The kind of the derived files: the second bit of the first byte.
    const char* const k = Kinds[(data[0] >> 1) & 1];
    {
        const std::string part = dir + "part" + k;
        if (b.WritePartOfImage(top, rows, part) == 0) {
            readsAs(part, w, rows);
            // A part holds the pixels the program shows in its rows.
            TBildN back;
            if (read &&
                (back.FileInfo.ReadFileInfo(part) != 0 || back.ReadPixels(0, int64_t(w) * rows) != TBildN::ReadOk ||
                 !std::equal(back.Pixels.begin(), back.Pixels.begin() + int64_t(w) * rows,
                             all.begin() + int64_t(top) * w)))
                __builtin_trap();
        }
        const TRect rect(data[1] % w, top, w - data[3] % (w - data[1] % w), top + rows);
        const std::string r = dir + "rect" + k;
        if (b.WritePartOfImageRect(rect, r) == 0)
            readsAs(r, rect.Width(), rect.Height());
        if (pixels * 9 <= 20000 && b.Enlarge3times(dir + "big" + k) == 0)
            readsAs(dir + "big" + k, 3 * w, 3 * h);
    }
    dialogs->inputAnswers = {std::string(1, static_cast<char>(data[4]))};
    b.WritePartOfImageRect(TRect(0, 0, w, h), dir + "table.txt");

    TCalibrationLines lines;
    const std::string ramp = std::to_string(data[3] % (h + 1));
    dialogs->inputAnswers = {ramp, ramp};
    if (b.CreateDarkLine(dir + "dark" + kind, lines) == 0)
        readsAs(dir + "dark" + kind, w, 1);
    if (b.CreateFlatLine(dir + "flat" + kind, lines) == 0)
        readsAs(dir + "flat" + kind, w, 1);
    b.LoadDarkLine(lines);
    b.LoadFlatLine(lines);
    {
        if (b.DarkLineCorrect(dir + "d" + k, lines, 0) == 0)
            readsAs(dir + "d" + k, w, h);
        if (b.FlatLineCorrect(dir + "f" + k, lines, 0) == 0)
            readsAs(dir + "f" + k, w, h);
        for (int header : {0, 1})
            if (b.DarkFlatLineCorrect(dir + "df" + std::to_string(header) + k, lines, 0, header) == 0 && header == 1)
                readsAs(dir + "df1" + std::string(k), w, h);
    }
    // In place: the image's own file, last, since it changes it.
    if (b.DarkFlatLineCorrect(image, lines, 0, data[4] & 1) == 0)
        readsAs(image, w, h);
    return 0;
}

#endif
