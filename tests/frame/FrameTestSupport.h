// Fixtures of the frame and image-window tests: the one QApplication of the
// test program, small SBIG and FITS files written at test time, and a frame
// whose pop-up menus answer from a script.
#pragma once
#include "frame/OstraneForm.h"
#include "platform/ScriptedDialogs.h"
#include "platform/qt/Timer.h"

#include <QPoint>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class TFileInfo;

namespace ft {

// Created on first use; lives until the test program ends.
void EnsureApplication();
// Delivers every event posted so far, deferred deletions included. It waits
// for nothing: timers are stepped through kp::TimerClock.
void ProcessEvents();

using PixelFn = std::function<uint16_t(int x, int y)>;
// An SBIG ST-7 file of W x H pixels, header written by the program's own
// writer. rows < H writes only that many rows (a truncated file); header
// changes the header items before it is written.
void WriteSbig(const std::string& path, int W, int H, const PixelFn& pixel, bool compressed = false, int rows = -1,
               const std::function<void(TFileInfo&)>& header = {});
// A FITS file with the given BITPIX (values other than 16 are refused).
void WriteFits(const std::string& path, int bitpix, int W, int H);

// A frame ready for a test: scripted pop-ups, a fixed screen height (display
// height = screen - 150), the palette in the program folder, no history file,
// and the manual clock, so that its timers fire only when the test steps it.
// settings: the bytes of set/settast.ini at start; empty: the default list.
class FrameFixture {
public:
    explicit FrameFixture(std::vector<std::string> args = {}, int screenHeight = 610, bool keepHistory = false,
                          const std::string& settings = "");
    ~FrameFixture();

    kp::ScopedManualClock clock;
    kp::ScopedScriptedDialogs dialogs;
    std::unique_ptr<TOstraneForm> frame;

    struct Popup {
        QPoint pos; // relative to the frame
        std::vector<std::string> entries;
    };
    std::vector<Popup> popups;
    // Entries to choose, by caption, one per pop-up; none: no choice.
    std::deque<std::string> choices;

    std::vector<TFormBildausschnitt*> Windows() const; // in the order of creation
    // Opens files through the scripted open dialog.
    void Open(const std::vector<std::string>& paths);
};

} // namespace ft
