// The frame's file commands other than opening images, on the frame's loader
// image, calibration lines and open dialog: loading a dark or flat line,
// calibrating many image files in place, finding the acquisition program's
// last image, and reading a header for the file-information window.
// No widgets here: the frame's handlers (FrameCommands.h) call these.
#pragma once
#include "files/BildN.h"
#include "platform/Dialogs.h"

#include <string>

extern const char* const FileNotFoundMessage;    // " File not found, check settings "
extern const char* const CompressedImageMessage; // "  Compressed Image ! Can not load compressed Image "
extern const char* const CalibrationKindMessage; // the try-again text of the kind question
extern const char* const ReadyMessage;           // " Ready "

// What the commands share with the frame.
struct TFrameFiles {
    TBildN& LoaderImage;
    TCalibrationLines& CalibrationLines;
    kp::FileDialogRequest& OpenDialog1;
    std::string& CurrentFileName;
};

// The bytes of the file up to the first zero byte, as stored (no trimming).
// A missing file shows FileNotFoundMessage and gives "". Only the first
// MaxTextFileBytes are read: the files read here hold one path.
constexpr int MaxTextFileBytes = 64 * 1024;
std::string ReadTextFile(const std::string& path);

// folder + name, with a separator between them when folder has none at its
// end; '\\' separators become '/'.
std::string JoinFolder(const std::string& folder, const std::string& name);

// The path of the acquisition program's last image: from quarnelPath's
// lastfile.ini, or, when quarnelPath is empty, from the lastfile.ini of the
// folder named in set/settpathlastfilequarnel.ini. "" when a file is missing
// (shown) or empty (silent).
std::string LastQuarnelImage(const std::string& quarnelPath);

// The answer to the kind question as 1, 2 or 3; 0 for any other answer.
int CalibrationKind(const std::string& answer);

enum class TLineKind { Dark, Flat };
// Asks for a line file and loads its first row as the dark (flat) line.
// True when a line was loaded (" Ready " shown).
bool LoadCalibrationLine(TFrameFiles& f, TLineKind kind);

// Asks for the kind, then for the files, and corrects each file in place.
// A file whose header cannot be read is skipped; a compressed file or a
// correction that fails stops the batch without " Ready ".
void CalibrateImageFiles(TFrameFiles& f);

enum class THeaderRead { Cancelled, Failed, Compressed, Read };
// Asks for a file and reads its header into the loader image; the dialog's
// folder follows the file, except after a compressed one.
THeaderRead ReadHeaderForFileInfo(TFrameFiles& f);
