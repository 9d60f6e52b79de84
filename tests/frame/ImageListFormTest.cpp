/*
 * Tests the window that shows the open images in one list box and the chosen image list in
 * another. The fixture opens three images and hands the form pointers to the frame's own lists, so
 * what a button or a drop changes is checked directly in the frame. The form's handlers are called
 * as functions, without real mouse drags. List boxes keep their entries until they are refilled,
 * and the last test relies on this to work with entries of closed windows.
 */
#include "FrameTestSupport.h"

#include "frame/FormBildausschnitt.h"
#include "frame/ImageListForm.h"
#include "frame/ImageListLogic.h"
#include "support/TestSupport.h"

#include <QListWidget>
#include <gtest/gtest.h>

namespace {

// Three image windows and the image list window on the frame's lists.
struct ListFixture {
    kt::TempDir dir;
    std::vector<std::string> paths;
    ft::FrameFixture f;
    std::vector<TFormBildausschnitt*> w;
    // Declared after the frame and therefore destroyed before it, as it points to the frame's
    // lists.
    TImageListForm1 form;

    ListFixture()
    {
        for (const char* name : {"a.st7", "b.st7", "c.st7"}) {
            paths.push_back(dir.file(name));
            ft::WriteSbig(paths.back(), 8, 6, [](int x, int y) { return static_cast<uint16_t>(x + y); });
        }
        f.Open(paths);
        w = f.Windows();
        f.dialogs.Reset();
        form.OpenWindows = &f.frame->OpenWindows;
        form.ImageList = &f.frame->ImageList;
        // The second window, b.st7, is the caller, so its entry carries the " this " mark.
        form.CallingWindow = w.at(1);
        // Button1 fills the list of open windows and Button4 the image list, so the tests start
        // with both boxes up to date.
        form.Button1Click();
        form.Button4Click();
    }

    static std::vector<std::string> Texts(const QListWidget* box)
    {
        std::vector<std::string> out;
        for (int i = 0; i < box->count(); ++i)
            out.push_back(box->item(i)->text().toStdString());
        return out;
    }
    // The rows must exist in the box, since item() gives null outside its range.
    void Select(QListWidget* box, std::initializer_list<int> rows)
    {
        box->clearSelection();
        for (int r : rows)
            box->item(r)->setSelected(true);
    }
};

TEST(ImageListLogic, AddsOpenWindowsOnceAndRemovesByIdentity)
{
    // Only the addresses count; the values are never read.
    int a, b, c, gone;
    std::vector<int*> open{&a, &b, &c};
    std::vector<int*> list{&b};
    // b is already listed, gone is not open and the second a is a repeat, so only one a is added.
    AppendMissing(list, {&a, &b, &gone, &a}, open);
    EXPECT_EQ(list, (std::vector<int*>{&b, &a}));
    RemoveAll(list, {&b, &gone});
    EXPECT_EQ(list, (std::vector<int*>{&a}));
    EXPECT_EQ(ImageListEntryText("/x/a.st7", true), "/x/a.st7 this ");
}

TEST(ImageListForm, ListsOpenWindowsAndMarksTheCallingOne)
{
    ListFixture t;
    EXPECT_EQ(t.form.windowTitle(), "Image List");
    EXPECT_EQ(ListFixture::Texts(t.form.ListBox1),
              (std::vector<std::string>{t.paths[0], t.paths[1] + " this ", t.paths[2]}));
    EXPECT_TRUE(ListFixture::Texts(t.form.ListBox2).empty());
}

TEST(ImageListForm, ButtonAndDropAddEachWindowOnce)
{
    ListFixture t;
    t.Select(t.form.ListBox1, {0, 2});
    t.form.Button2Click();
    // The second press repeats the same selection and must add nothing.
    t.form.Button2Click();
    EXPECT_EQ(t.f.frame->ImageList, (std::vector<TFormBildausschnitt*>{t.w[0], t.w[2]}));

    // Window c is already listed, so only b is added, at the end: the order is that of adding, not
    // of opening.
    t.Select(t.form.ListBox1, {1, 2});
    t.form.ListBox2DragDrop(t.form.ListBox1);
    t.form.ListBox2DragDrop(t.form.ListBox1);
    EXPECT_EQ(t.f.frame->ImageList, (std::vector<TFormBildausschnitt*>{t.w[0], t.w[2], t.w[1]}));
    EXPECT_EQ(ListFixture::Texts(t.form.ListBox2),
              (std::vector<std::string>{t.paths[0], t.paths[2], t.paths[1] + " this "}));

    // The image list dragged onto itself changes nothing.
    t.Select(t.form.ListBox2, {0});
    t.form.ListBox2DragDrop(t.form.ListBox2);
    EXPECT_EQ(t.f.frame->ImageList.size(), 3u);
    EXPECT_TRUE(t.form.ListBox2DragOver(t.form.ListBox1));
    EXPECT_FALSE(t.form.Edit1DragOver(t.form.Edit1));

    t.form.Button3Click();
    EXPECT_TRUE(t.f.frame->ImageList.empty());
    EXPECT_EQ(t.form.ListBox2->count(), 0);
}

TEST(ImageListForm, DropOnDeleteRemovesFromImageListOrClosesWindows)
{
    ListFixture t;
    t.f.frame->ImageList = {t.w[0], t.w[1], t.w[2]};
    t.form.Button4Click();
    t.Select(t.form.ListBox2, {1});
    t.form.Edit1DragDrop(t.form.ListBox2);
    EXPECT_EQ(t.f.frame->ImageList, (std::vector<TFormBildausschnitt*>{t.w[0], t.w[2]}));
    // Removing an entry from the image list leaves its window open.
    EXPECT_EQ(t.f.frame->OpenWindows.size(), 3u);

    // Two adjacent entries: both windows close, not one and its neighbour.
    t.Select(t.form.ListBox1, {0, 1});
    t.form.Edit1DragDrop(t.form.ListBox1);
    ft::ProcessEvents();
    EXPECT_EQ(t.f.frame->OpenWindows, (std::vector<TFormBildausschnitt*>{t.w[2]}));
    EXPECT_EQ(ListFixture::Texts(t.form.ListBox1), (std::vector<std::string>{t.paths[2]}));
    EXPECT_EQ(t.f.Windows().size(), 1u);
}

TEST(ImageListForm, StaleEntriesTouchNoOtherWindow)
{
    ListFixture t;
    // Window b closes after the list was filled; its entry is now stale.
    t.w[1]->close();
    ft::ProcessEvents();
    ASSERT_EQ(t.f.frame->OpenWindows.size(), 2u);
    // Closing a window does not refill the box, so the old entry is still there to be selected.
    ASSERT_EQ(t.form.ListBox1->count(), 3);

    t.Select(t.form.ListBox1, {1});
    t.form.Edit1DragDrop(t.form.ListBox1);
    ft::ProcessEvents();
    EXPECT_EQ(t.f.frame->OpenWindows, (std::vector<TFormBildausschnitt*>{t.w[0], t.w[2]}));
    // The drop closes nothing but refills the box, which removes the stale entry.
    EXPECT_EQ(ListFixture::Texts(t.form.ListBox1), (std::vector<std::string>{t.paths[0], t.paths[2]}));

    // A stale entry again, after another window closed: add and show do nothing.
    t.w[2]->close();
    ft::ProcessEvents();
    // Row 0 is a, still open, and row 1 is c, now closed, so only a may reach the image list.
    t.Select(t.form.ListBox1, {0, 1});
    t.form.Button2Click();
    t.form.ListBox1DblClick();
    EXPECT_EQ(t.f.frame->ImageList, (std::vector<TFormBildausschnitt*>{t.w[0]}));

    // Showing the form refills both lists from the frame's.
    t.form.show();
    EXPECT_EQ(ListFixture::Texts(t.form.ListBox1), (std::vector<std::string>{t.paths[0]}));
    EXPECT_EQ(ListFixture::Texts(t.form.ListBox2), (std::vector<std::string>{t.paths[0]}));
    t.form.hide();
}

} // namespace
