// The image list window: all open image windows in one list, the image list
// (the images scrolled together, blinked and sliced) in the other; entries
// move between them by buttons or drag and drop, and a drop on the red field
// removes them from the image list or closes their windows.
#pragma once
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class TFormBildausschnitt;
class TImageListForm1;

// A list box that takes drops of entries from the form's list boxes.
class TImageListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TImageListBox(TImageListForm1* form, const char* name);

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    TImageListForm1* form_;
};

// The red "Delete" field.
class TImageListDeleteField : public QLineEdit {
    Q_OBJECT
public:
    explicit TImageListDeleteField(TImageListForm1* form);

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    TImageListForm1* form_;
};

class TImageListForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TImageListForm1(QWidget* parent = nullptr);

    // --- Components ---
    TImageListBox* ListBox1;
    QPushButton* Button1;
    QPushButton* Button2;
    QLabel* Label2;
    QLabel* Label1;
    TImageListBox* ListBox2;
    QPushButton* Button3;
    QPushButton* Button4;
    TImageListDeleteField* Edit1;

    // --- Fields, set by the image window's "View Image List" ---
    std::vector<TFormBildausschnitt*>* OpenWindows = nullptr; // the frame's
    TFormBildausschnitt* CallingWindow = nullptr;
    std::vector<TFormBildausschnitt*>* ImageList = nullptr; // the frame's

    // --- Handlers ---
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void ListBox1DblClick();
    bool ListBox2DragOver(QObject* source) const;
    bool Edit1DragOver(QObject* source) const;
    void ListBox2DragDrop(QObject* source);
    void Edit1DragDrop(QObject* source);

    // The windows whose entries are selected in a list box and still open.
    std::vector<TFormBildausschnitt*> SelectedWindows(const QListWidget* box) const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Fill(QListWidget* box, const std::vector<TFormBildausschnitt*>& windows);
    TFormBildausschnitt* WindowOf(const QListWidgetItem* item) const;
    // Guards of the windows the entries stand for, by list box and row.
    std::vector<QPointer<TFormBildausschnitt>> rows1_, rows2_;
};
