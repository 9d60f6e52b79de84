/*
 * Sets up the surroundings in which the frame and image-window tests run. The fixture first
 * prepares the program folder, then builds the frame, hooks its pop-up menus and screen height,
 * and finally creates the forms and shows it. File dialogs and pop-ups are answered from queues
 * that a test fills beforehand, and each pop-up is recorded for later checks. The two writers put
 * small image files on disk, which a test then opens through the scripted open dialog.
 */
#include "FrameTestSupport.h"

#include "astrometry/SettAstromVar.h"
#include "files/FileInfo.h"
#include "frame/FormBildausschnitt.h"
#include "platform/File.h"
#include "platform/Paths.h"
#include "platform/qt/Latin1.h"
#include "synthetic/CatalogueFixtures.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <gtest/gtest.h>

#include <filesystem>

namespace ft {

void EnsureApplication()
{
    // QApplication keeps referring to argc and argv for as long as it lives, so they are static
    // and not locals.
    static int argc = 1;
    static char name[] = "test_gui";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
}

void ProcessEvents()
{
    // Events posted while delivering (a close that posts a deletion) are
    // delivered in the next round; a few rounds empty every queue the tests fill.
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        // Without a running event loop Qt holds back deleteLater() deletions unless this event
        // type is named, so closed windows would otherwise stay alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

void WriteSbig(const std::string& path, int W, int H, const PixelFn& pixel, bool compressed, int rows,
               const std::function<void(TFileInfo&)>& header)
{
    TFileInfo fi;
    fi.SetWidth(W);
    fi.SetHeight(H);
    fi.SetBackground(200);
    fi.SetRange(512);
    // Only the header is marked as compressed; the pixels below are written plainly in both cases.
    if (compressed)
        fi.SetCompressed(true);
    // Runs after the defaults above, so a test can override them.
    if (header)
        header(fi);
    // A failing ASSERT leaves only this helper, not the calling test, which then goes on without a
    // complete file.
    ASSERT_EQ(fi.WriteFileInfo(path, 1), 0) << path;
    kp::TFile f;
    ASSERT_TRUE(f.Open(path, kp::TFile::Mode::ReadWrite));
    std::string bytes;
    // With W=8, H=6 and rows=2, 32 bytes of pixels follow a header that still announces 6 lines.
    const int n = rows < 0 ? H : rows;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < W; ++x) {
            const uint16_t v = pixel(x, y);
            // Low byte first: 5000 is 0x1388 and is stored as 88 13.
            bytes += static_cast<char>(v & 0xFF);
            bytes += static_cast<char>(v >> 8);
        }
    ASSERT_TRUE(f.WriteExactAt(TFileInfo::SbigHeaderSize, bytes.data(), bytes.size()));
}

void WriteFits(const std::string& path, int bitpix, int W, int H)
{
    std::string h = kf::Card("SIMPLE", "T") + kf::Card("BITPIX", std::to_string(bitpix)) + kf::Card("NAXIS", "2") +
                    kf::Card("NAXIS1", std::to_string(W)) + kf::Card("NAXIS2", std::to_string(H)) +
                    kf::CardText("END");
    kf::PadBlock(h, ' ');
    std::string data(static_cast<size_t>(W) * H * 2, '\0');
    // Rounds up to whole FITS blocks of 2880 bytes: 40 x 30 pixels give 2400 bytes, which become
    // 2880.
    data.resize((data.size() + 2879) / 2880 * 2880, '\0');
    ASSERT_TRUE(kp::WriteWholeFile(path, h + data));
}

FrameFixture::FrameFixture(std::vector<std::string> args, int screenHeight, bool keepHistory,
                           const std::string& settings)
{
    EnsureApplication();
    if (!keepHistory)
        std::filesystem::remove(kp::ProgramFile("set/history.ini"));
    // copy_file below does not create missing folders, so bin must exist first.
    kp::ForceDirectories(kp::ProgramFile("bin"));
    {
        // The astrometry settings form reads its file at start and reports a
        // missing one; every frame starts from the default settings.
        TSettAstromModel model;
        model.SetStringListToDefault();
        if (!settings.empty())
            model.List.SetText(settings);
        model.SaveStringList();
    }
    std::filesystem::copy_file(std::string(KESTRAVA_SOURCE_DIR) + "/data/bin/grau_mark.bmp",
                               kp::ProgramFile("bin/grau_mark.bmp"), std::filesystem::copy_options::overwrite_existing);
    frame = std::make_unique<TOstraneForm>(std::move(args));
    frame->ScreenHeightOverride = screenHeight;
    frame->ExecPopup = [this](QMenu* menu, const QPoint& global) -> QAction* {
        Popup p;
        p.pos = frame->mapFromGlobal(global);
        for (QAction* a : menu->actions())
            p.entries.push_back(a->isSeparator() ? "-" : kp::FromQ(a->text()));
        popups.push_back(p);
        if (choices.empty())
            return nullptr;
        const std::string want = choices.front();
        // The choice is used up even when no entry carries its caption; the pop-up then counts as
        // dismissed.
        choices.pop_front();
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && kp::FromQ(a->text()) == want)
                return a;
        return nullptr;
    };
    frame->resize(1200, 800);
    frame->CreateForms();
    frame->show();
}

FrameFixture::~FrameFixture()
{
    // Members are destroyed in reverse order, so popups and choices would go before the frame,
    // whose ExecPopup hook uses them. Resetting here ends the frame while the hook's data, the
    // clock and the dialogs still exist.
    frame.reset();
}

std::vector<TFormBildausschnitt*> FrameFixture::Windows() const
{
    std::vector<TFormBildausschnitt*> out;
    for (QMdiSubWindow* s : frame->Children())
        if (auto* w = qobject_cast<TFormBildausschnitt*>(s))
            out.push_back(w);
    return out;
}

void FrameFixture::Open(const std::vector<std::string>& paths)
{
    // One queue entry answers one dialog, so all paths are opened together.
    dialogs.fileAnswers.push_back(paths);
    frame->OpenImages();
}

} // namespace ft
