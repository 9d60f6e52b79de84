/*
 * Runs the file commands on the state shared through TFrameFiles and tells the user the outcome in
 * message boxes. Line loading, calibration and header reading share one path: a dialog gives the
 * files, ReadHeader makes a file current and parses its header, and compressed images are turned
 * away before any pixel is used. The dialog's start folder is later derived from the current file
 * name, so ReadHeader has to come first.
 */
#include "frame/FrameCommandsLogic.h"

#include "platform/File.h"
#include "platform/NumText.h"
#include "platform/Paths.h"

#include <vector>

const char* const FileNotFoundMessage = " File not found, check settings ";
const char* const CompressedImageMessage = "  Compressed Image ! Can not load compressed Image ";
const char* const CalibrationKindMessage = " Input \"1\" or \"2\" or \"3\" ,   try again ";
const char* const ReadyMessage = " Ready ";

std::string ReadTextFile(const std::string& path)
{
    kp::TFile file;
    if (!kp::FileExists(path) || !file.Open(path, kp::TFile::Mode::Read)) {
        kp::ShowMessage(kp::OpenFailureText(path, FileNotFoundMessage));
        return "";
    }
    std::vector<char> bytes(MaxTextFileBytes);
    const int64_t n = file.ReadAt(0, bytes.data(), bytes.size());
    // An empty file and a failed read look the same to the caller: both give an empty string, and
    // no message is shown here.
    if (n <= 0)
        return "";
    std::string text(bytes.data(), static_cast<size_t>(n));
    const size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.resize(zero);
    return text;
}

std::string JoinFolder(const std::string& folder, const std::string& name)
{
    // Separators are normalized first, so a trailing backslash already counts as one. An empty
    // folder gets none, which keeps the name relative instead of rooted: "" gives "lastfile.ini",
    // while "c:\q" gives "c:/q/lastfile.ini".
    std::string joined = kp::NormalizeSeparators(folder);
    if (!joined.empty() && joined.back() != '/')
        joined += '/';
    return joined + name;
}

std::string LastQuarnelImage(const std::string& quarnelPath)
{
    std::string folder = quarnelPath;
    if (folder.empty()) {
        folder = ReadTextFile(kp::ProgramFile("set/settpathlastfilequarnel.ini"));
        if (folder.empty())
            return "";
    }
    return kp::NormalizeSeparators(ReadTextFile(JoinFolder(folder, "lastfile.ini")));
}

int CalibrationKind(const std::string& answer)
{
    // Text that is not a number becomes 9, which lies outside 1 to 3 and so ends as 0 like any
    // other wrong answer.
    const int kind = kp::StrToIntDef(answer, 9);
    return kind >= 1 && kind <= 3 ? kind : 0;
}

namespace {

// The header of path read into the loader with its file closed; false when
// the reader refused it (it has said why).
bool ReadHeader(TFrameFiles& f, const std::string& path)
{
    // Set before the header is read, so the name stays that of the new file even when the reader
    // refuses it.
    f.CurrentFileName = path;
    f.LoaderImage.CloseFile();
    return f.LoaderImage.FileInfo.ReadFileInfo(path) == 0;
}

} // namespace

bool LoadCalibrationLine(TFrameFiles& f, TLineKind kind)
{
    std::vector<std::string> files;
    if (!kp::dialogs().OpenDialog(f.OpenDialog1, files) || files.empty())
        return false;
    // A header that cannot be read must not load a line of the previous
    // file's width from this one.
    if (!ReadHeader(f, files.front()))
        return false;
    if (f.LoaderImage.FileInfo.IsCompressed()) {
        kp::ShowMessage(CompressedImageMessage);
        return false;
    }
    const int status = kind == TLineKind::Dark ? f.LoaderImage.LoadDarkLine(f.CalibrationLines)
                                               : f.LoaderImage.LoadFlatLine(f.CalibrationLines);
    // Closed before the status is checked, so a failed load does not leave the file open either.
    f.LoaderImage.CloseFile();
    if (status != 0)
        return false;
    // Reached only after a successful load; after a refusal the dialog keeps its old folder.
    f.OpenDialog1.initialDir = kp::ExtractFilePath(f.CurrentFileName);
    kp::ShowMessage(ReadyMessage);
    return true;
}

void CalibrateImageFiles(TFrameFiles& f)
{
    const std::string answer =
        kp::dialogs().InputBox(" Calibrate image(s) ", " Kind: 1 Darksub, 2 Flatcor, 3 both", "3");
    const int kind = CalibrationKind(answer);
    if (kind == 0) {
        kp::ShowMessage(CalibrationKindMessage);
        return;
    }
    std::vector<std::string> files;
    if (kp::dialogs().OpenDialog(f.OpenDialog1, files)) {
        for (const std::string& path : files) {
            // A file whose header cannot be read is not corrected with the
            // previous file's geometry; the others still are.
            if (!ReadHeader(f, path))
                continue;
            TBildN& loader = f.LoaderImage;
            // A compressed file ends the whole batch: files before it stay corrected, those after
            // it are untouched, and the dialog's folder is not changed.
            if (loader.FileInfo.IsCompressed()) {
                kp::ShowMessage(CompressedImageMessage);
                return;
            }
            int status;
            switch (kind) {
            case 1:
                status = loader.DarkLineCorrect(path, f.CalibrationLines, 0);
                break;
            case 2:
                status = loader.FlatLineCorrect(path, f.CalibrationLines, 0);
                break;
            // This can only be kind 3, since CalibrationKind gives 0 to 3 and 0 has already
            // returned.
            default:
                status = loader.DarkFlatLineCorrect(path, f.CalibrationLines, 0, 0);
                break;
            }
            // The file is released before the status is looked at, so both the next file and the
            // early return start from a closed loader.
            loader.CloseFile();
            // The correction has shown why; the files after this one stay as
            // they were, and the batch does not claim to be done.
            if (status != 0) {
                kp::ShowMessage(" " + path + " is not calibrated, the calibration of the images is stopped ");
                return;
            }
        }
    }
    kp::ShowMessage(ReadyMessage);
    // The last file tried decides the folder, even if its header was refused; after a cancelled
    // dialog it is the file that was current before the command.
    f.OpenDialog1.initialDir = kp::ExtractFilePath(f.CurrentFileName);
}

THeaderRead ReadHeaderForFileInfo(TFrameFiles& f)
{
    std::vector<std::string> files;
    THeaderRead result = THeaderRead::Cancelled;
    if (kp::dialogs().OpenDialog(f.OpenDialog1, files) && !files.empty()) {
        if (!ReadHeader(f, files.front())) {
            result = THeaderRead::Failed;
        } else if (f.LoaderImage.FileInfo.IsCompressed()) {
            kp::ShowMessage(CompressedImageMessage);
            return THeaderRead::Compressed;
        } else {
            f.LoaderImage.CloseFile();
            result = THeaderRead::Read;
        }
    }
    // Also runs after a cancel, where the current name is unchanged, and after a refused header,
    // where ReadHeader has already made the refused file current.
    f.OpenDialog1.initialDir = kp::ExtractFilePath(f.CurrentFileName);
    return result;
}
