/*
 * Asks for the slicing settings, cuts the images of the list into common sub-frames and writes
 * each piece to a file. Slice does the work in a fixed order: questions, target name, note file,
 * adding all images to TWorldRects, computing the sub-frames, then writing them image by image.
 * The entry point turns a false result or an exception into one general error message. Names are
 * built from the chosen base, the sub-frame index and the image index.
 */
#include "frame/SliceImages.h"

#include "astrometry/OneStar.h"
#include "astrometry/WorldRects.h"
#include "frame/DerivedFileLogic.h"
#include "platform/File.h"
#include "platform/NumText.h"
#include "platform/Paths.h"

#include <algorithm>

// "/a.fit/sky.fit" splits into "/a.fit/sky" and ".fit". With an empty extension, base is the whole
// name.
void SliceBaseAndExt(const std::string& chosen, std::string& base, std::string& ext)
{
    ext = kp::ExtractFileExt(chosen);
    // The extension is cut off the end only: a folder whose name holds the
    // same text must not cut the name inside the folder.
    base = chosen.substr(0, chosen.size() - ext.size());
}

// 0 and 9 give 1, 10 gives 2, 510 gives 3. The value is widened to 64 bits before the sign is
// turned, since the smallest int has no positive counterpart in int.
int DigitCount(int n)
{
    int d = 1;
    for (int64_t v = n < 0 ? -static_cast<int64_t>(n) : n; v >= 10; v /= 10)
        ++d;
    return d;
}

namespace {

// Fills with zeros on the left: 7 at three digits becomes "007". A value already that wide is left
// uncut.
std::string Padded(int v, int digits)
{
    std::string s = kp::IntToStr(v);
    if (static_cast<int>(s.size()) < digits)
        s.insert(0, static_cast<size_t>(digits) - s.size(), '0');
    return s;
}

const char* const ErrorText = " Error copying part of the image to a new St7 file!";

const char* const EmptyListText =
    " >=1 image must be in the Image List \n use:  ImageList - Add all images to the image list or    Image List - "
    "View Image List \n  You should identify 1 Reference Star in every image before adding it to the image list \n  "
    "Click on the background with the right mouse button and chose Background and then \n  Click on the star with "
    "the right mouse button and chose: Add reference star GSC Nr \n ";

// The integer answer of an input box; text that is no integer raises the
// conversion error, which ends the command with its failure message.
int AskInt(const std::string& caption, const std::string& prompt, const std::string& def, std::string* text = nullptr)
{
    // The raw answer is handed back through text as well, so that the caller can compare what was
    // typed with the default it offered.
    const std::string answer = kp::dialogs().InputBox(caption, prompt, def);
    if (text)
        *text = answer;
    return kp::StrToInt(answer);
}

// True means that nothing more needs saying: the work is done, the user cancelled, or a stop ended
// the command without the general message. False makes the caller show ErrorText.
bool Slice(TSliceCommand& c)
{
    kp::ShowMessage("All images of the image list will be sliced and saved to new files\n The orginal images will not "
                    "be affected");
    const int ramping = AskInt(" The ramping will be junked  ", "Input ramping number of lines", "510");
    c.WorldRects->SetRamping(ramping);
    const std::string ccd = kp::IntToStr(c.CCDHeight);
    int maxHeight = 0;
    if (c.PinPoint) {
        kp::ShowMessage("To slice files to process in PinPoint, height of the files must be the same as the height of "
                        "the CCD   = " +
                        ccd);
        std::string text;
        maxHeight = AskInt(" Maximal height for one file in lines ", "Should be:", ccd, &text);
        if (text != ccd)
            kp::ShowMessage(" Mid exposure time will not be calculated correct by PinPoint, because     height of "
                            "the files is <> height of the CCD");
    } else {
        maxHeight = AskInt(" Maximal height for one file in lines ", "Input number of lines", ccd);
    }
    const int overlap = AskInt(" Overlap of the imgaes in lines ", "Input number of lines", "100");
    // A height below one line or a negative ramp or overlap cannot cut anything
    // (the division would run by zero or backwards).
    if (ramping < 0 || maxHeight < 1 || overlap < 0) {
        kp::ShowMessage(" Ramping and overlap must be >= 0 and the maximal height >= 1 , nothing is sliced ");
        return true;
    }
    c.WorldRects->SetMaxHeight(maxHeight);
    c.WorldRects->SetOverLap(overlap);
    if (!kp::AskOkCancel(" All images of the image list will be sliced and saved to new files",
                         " Slice images and save to new files "))
        return true;

    PrepareSaveDialog2(*c.SaveDialog2, c.OwnFileName);
    std::string chosen;
    if (!RunSaveDialog2(*c.SaveDialog2, chosen))
        return true;
    std::string base, ext;
    SliceBaseAndExt(chosen, base, ext);
    // The note's name is derived, not chosen: "sky.fit" leads to "sky.txt". It therefore gets its
    // own check against open files and its own overwrite question.
    const std::string note = base + ".txt";
    if (RefuseOpenTarget(note, c.OpenFiles))
        return true;
    if (!ConfirmOverwrite(note))
        return true;
    const kp::TWriteResult noted = kp::WriteWholeFile(note, SliceNoteBytes());
    // A failure text is shown first; the false result then adds the general message.
    if (!noted) {
        if (!noted.failure.empty())
            kp::ShowMessage(noted.failure);
        return false;
    }

    if (c.Images.empty()) {
        kp::ShowMessage(EmptyListText);
        return true;
    }
    if (c.ClearCharonList)
        c.ClearCharonList();
    TWorldRects& wr = *c.WorldRects;
    wr.Common.Init();
    // All images have to be added before the first slice is written, because the sub-frames are
    // common to them. One image without a model, or one that is not accepted, ends the command
    // with no slice on disk.
    for (const TSliceImage& image : c.Images) {
        const TFileInfo& info = image.Bild->FileInfo;
        if (!image.OneStar ||
            wr.RectFromOneStar(0, 0, info.GetWidth(), info.GetHeight(), *image.OneStar, ScanEquator(info)) == 0) {
            kp::ShowMessage(" Error adding image ");
            return true;
        }
    }
    // Any result but 1 stops: the slicing call has said why.
    if ((c.PinPoint ? wr.SliceMaxHeight() : wr.SliceEqual()) != 1)
        return true;
    const int n = wr.GetCount();
    const int m = static_cast<int>(c.Images.size());
    for (int j = 0; j < m; ++j) {
        TBildN& bild = *c.Images[static_cast<size_t>(j)].Bild;
        for (int k = 0; k < n; ++k) {
            const std::string name = SliceName(base, k, n, j, m, ext);
            TPixelRect p;
            // A sub-frame this image's model cannot place has no slice.
            if (wr.PixelRect(k, p, *c.Images[static_cast<size_t>(j)].OneStar, ScanEquator(bild.FileInfo)) != 1)
                continue;
            // Models round at the edges: the slice keeps to the image.
            TRect r(std::max(p.Left, 0), std::max(p.Top, 0), std::min(p.Right, bild.FileInfo.GetWidth()),
                    std::min(p.Bottom, bild.FileInfo.GetHeight()));
            // A sub-frame wholly outside the image has no width or height left after clipping. It
            // is skipped but keeps its index, so the numbers of the written files can have gaps.
            if (r.Width() <= 0 || r.Height() <= 0)
                continue;
            // Set in both cases, so that a 1 left by an earlier PinPoint run does not carry over
            // into a normal one.
            bild.MirroredFlag = c.PinPoint ? 1 : 0;
            // The name is checked first, so a refused target is never written. Either failure ends
            // the whole command, and slices already written stay on disk. SliceWritten hears only
            // of slices whose write succeeded.
            if (RefuseOpenTarget(name, c.OpenFiles) || bild.WritePartOfImageRect(r, name) != 0)
                return false;
            if (c.SliceWritten)
                c.SliceWritten(bild, name);
        }
    }
    kp::ShowMessage("  Ready ");
    return true;
}

} // namespace

// The fixed widths keep names distinct. For n = m = 12, indices 1 and 11 give "0111" and 11 and 1
// give "1101"; unpadded, both would read "111".
std::string SliceName(const std::string& base, int k, int n, int j, int m, const std::string& ext)
{
    return base + Padded(k, DigitCount(n)) + Padded(j, DigitCount(m)) + ext;
}

// The three zero bytes are added by count, because a string built from a literal would end at the
// first zero. The text's 52 characters and these make 55.
std::string SliceNoteBytes()
{
    return std::string("Common sub frames of some images corped by Kestrava ") + std::string(3, '\0');
}

void SliceallimagesfromimageList1Click(TSliceCommand& c)
{
    bool ok = false;
    // Catches everything, including the conversion error of AskInt, so no exception leaves the
    // command.
    try {
        ok = Slice(c);
    } catch (...) {
        ok = false;
    }
    if (!ok)
        kp::ShowMessage(ErrorText);
}
