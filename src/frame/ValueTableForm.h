// The value table: the pixel values of an 18 x 18 patch around the last right
// click on an image window, with their columns and image lines, savable as a
// text file with ";" separators.
#pragma once
#include "frame/CursorLogic.h"
#include "platform/Dialogs.h"
#include "platform/StringList.h"

#include <QMdiSubWindow>

class QAction;
class QMenu;
class QMenuBar;
class QTableWidget;
class TFormBildausschnitt;

class TFormWerte : public QMdiSubWindow {
    Q_OBJECT
public:
    TFormWerte();

    QTableWidget* StringGrid1;
    kp::TStringList Memo1; // the lines of the text file
    kp::FileDialogRequest SaveDialog1;
    QMenuBar* MainMenu;
    QMenu* Datei1;
    QAction* SpeichernalsASC1;
    QAction* HilfeWerte1;

    // Fills the grid from the image window's click position (its "Table").
    void Fill(TFormBildausschnitt& window);
    std::string Cell(int column, int row) const;
    void SpeichernalsASC1Click();
    void HilfeWerte1Click();
};
