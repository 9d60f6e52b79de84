/*
 * Binds menu items and a speed button of the frame to free functions that take the frame. Clicks
 * run their handler inside kp::Guarded. The line and calibration handlers pass references to the
 * frame's own state on to the logic without widgets, while the last-image handler presets the open
 * dialog and leaves the opening to the frame.
 */
#include "frame/FrameCommands.h"

#include "frame/FrameCommandsLogic.h"
#include "frame/OstraneForm.h"
#include "platform/HandlerGuard.h"

#include <QAction>
#include <QPushButton>

namespace {

// The result refers into the frame, so it must not outlive it, and whatever a command changes
// through it changes the frame itself.
TFrameFiles Files(TOstraneForm& frame)
{
    return TFrameFiles{*frame.LoaderImage, frame.CalibrationLines, frame.OpenDialog1, frame.CurrentFileName};
}

void Connect(TOstraneForm& frame, const char* item, void (*handler)(TOstraneForm&))
{
    auto* action = frame.findChild<QAction*>(QString::fromLatin1(item));
    // An item that is not found is skipped without a message.
    if (!action)
        return;
    action->setEnabled(true);
    TOstraneForm* f = &frame;
    // The frame is also the context object, so the connection ends with it and the captured
    // pointer is not used afterwards.
    QObject::connect(action, &QAction::triggered, f, [f, handler] { kp::Guarded([f, handler] { handler(*f); }); });
}

} // namespace

void LoadDarkLine1Click(TOstraneForm& frame)
{
    TFrameFiles f = Files(frame);
    LoadCalibrationLine(f, TLineKind::Dark);
}

void LoadFlatLine1Click(TOstraneForm& frame)
{
    TFrameFiles f = Files(frame);
    LoadCalibrationLine(f, TLineKind::Flat);
}

void CalibrateImages1Click(TOstraneForm& frame)
{
    TFrameFiles f = Files(frame);
    CalibrateImageFiles(f);
}

void OpenlastimagefromQuarnel1Click(TOstraneForm& frame)
{
    const std::string path = LastQuarnelImage(frame.QuarnelPath);
    if (path.empty())
        return;
    // Only the name is preset; the user confirms in the dialog.
    frame.OpenDialog1.fileName = path;
    frame.OpenImages();
}

void OpenInfoFile(TOstraneForm&, const std::string&) {}

// To be run once, after the menu items exist: a second call would connect the handlers again and
// run them twice per click.
void ConnectFrameCommands(TOstraneForm& frame)
{
    Connect(frame, "LoadDarkLine1", &LoadDarkLine1Click);
    Connect(frame, "LoadFlatLine1", &LoadFlatLine1Click);
    Connect(frame, "CalibrateImages1", &CalibrateImages1Click);
    Connect(frame, "OpenlastimagefromQuarnel1", &OpenlastimagefromQuarnel1Click);
    TOstraneForm* f = &frame;
    frame.Button1->setEnabled(true);
    QObject::connect(frame.Button1, &QPushButton::clicked, f,
                     [f] { kp::Guarded([f] { OpenlastimagefromQuarnel1Click(*f); }); });
}
