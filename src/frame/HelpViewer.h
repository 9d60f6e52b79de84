// Help access: pages of the compiled help file shown in a text browser, short
// texts in a pop-up at the cursor, and help context numbers sent to either.
// The help file is read in-process; when it is missing the user is told so.
#pragma once
#include <QLabel>
#include <QPoint>
#include <QTextBrowser>

#include <memory>
#include <string>

struct chmFile;

// Opens the page of a help path ("help\mordah.chm::/view1.html"), relative to
// the program folder.
void ShowHelpTopic(QWidget* caller, const std::string& helpPath);
// Shows text in a pop-up near the mouse.
void ShowHelpPopup(QWidget* caller, const std::string& text);
// The same at a given cursor position in screen pixels.
void ShowHelpPopupAt(QWidget* caller, const std::string& text, const QPoint& cursor);
// Acts on a help context number (see HelpForContext).
void ShowHelpContext(int context, QWidget* caller);

// F1 anywhere in the program: the help context of the action under the open
// menu, or else of the focused widget or its nearest parent that has one (the
// "helpContext" property), goes to ShowHelpContext. Installed once.
void InstallHelpKeyFilter();

// One open help file.
class TChmFile {
public:
    // Null when the file cannot be opened.
    static std::unique_ptr<TChmFile> Open(const std::string& path);
    ~TChmFile();
    TChmFile(const TChmFile&) = delete;
    TChmFile& operator=(const TChmFile&) = delete;

    // The bytes of a page ("view1.html"); false when the file has none such.
    bool Read(const std::string& page, std::string& bytes) const;

private:
    explicit TChmFile(chmFile* h) : handle_(h) {}
    chmFile* handle_;
};

// The help window: one for the program, reused by every topic.
class THelpViewer : public QTextBrowser {
    Q_OBJECT
public:
    static THelpViewer* Instance(); // null until the first topic is shown
    // Shows the page of the help file; false (after a message) when the file
    // or the page is missing.
    static bool ShowPage(QWidget* caller, const std::string& file, const std::string& page);

    const std::string& FileName() const { return fileName_; }
    const std::string& PageName() const { return page_; }

    QVariant loadResource(int type, const QUrl& name) override;

private:
    THelpViewer();
    std::unique_ptr<TChmFile> chm_;
    std::string fileName_;
    std::string page_;
};

// The text pop-up: light cyan, black bold text, margins of 15; closes on a
// click or a key anywhere.
class THelpPopup : public QLabel {
    Q_OBJECT
public:
    static THelpPopup* Current(); // the pop-up on screen, or null
    static THelpPopup* Show(const std::string& text, const QPoint& cursor, QWidget* caller);
    QPoint Anchor() const { return anchor_; } // the clamped position it stands at

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    THelpPopup();
    QPoint anchor_;
};
