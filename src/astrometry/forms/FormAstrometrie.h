// The astrometry results window: the lines of a plate solution or of the
// entered stars in a fixed-pitch font, saved, loaded, printed and cleared.
// One instance lives for the whole run; closing it only hides it.
#pragma once
#include "platform/Dialogs.h"

#include <QMainWindow>

#include <string>
#include <vector>

class QAction;
class QListWidget;
class QMenu;
class QTextEdit;
class TFoto;

class TFormAstrometrie : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormAstrometrie(QWidget* parent = nullptr);

    // --- Components ---
    QListWidget* ListBox1;
    QTextEdit* RichEdit1; // hidden; holds the text being printed
    QMenu* File1;
    QMenu* Clear1;
    QAction* SaveasTextFile1;
    QAction* LoadfromFile1;
    QAction* Print1;
    QAction* ClearListBox11;
    kp::FileDialogRequest SaveDialog1;
    kp::FileDialogRequest OpenDialog1;
    // When set, printing writes this PDF file instead of using the printer.
    QString PrintFileName;

    // --- Handlers ---
    // Receives every solution; keeps nothing.
    void AssignFoto(TFoto& foto);
    // The items as CR LF lines, an existing file replaced without a question.
    void SaveasTextFile1Click();
    void LoadfromFile1Click();
    void Print1Click();
    void ClearListBox11Click();
    void FormResize();

    // The items as the program's byte strings.
    std::vector<std::string> Lines() const;
    void SetLines(const std::vector<std::string>& lines);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// What the solving commands do with a listing: AssignFoto, the caption
// "Astrometrie , File :" + the image's full file name, the list replaced by
// foto.Results and, when show is set, the window shown and brought to the front.
void ShowAstrometryResults(TFormAstrometrie& form, TFoto& foto, const std::string& imageFile, bool show);
