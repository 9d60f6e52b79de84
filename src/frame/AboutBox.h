// The About box: the program's name, version and addresses; shown modally by
// the frame's "&Info..." command.
#pragma once
#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QFrame* Panel1;
    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* ProductNameValue;
    QLabel* Version;
    QLabel* Vers_Nr;
    QLabel* Copyright;
    QLabel* CopyrightValue;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* Edit1;
    QLabel* Label5;
    QLineEdit* Edit3;
    QLabel* Label4;
    QLineEdit* Edit2;
    QPushButton* OKButton;
};
