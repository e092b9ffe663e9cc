#pragma once

#include "entries/EntryTable.h"

#include <QFrame>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The panel beside the lists that shows one entry's fields: the read-only program
// name, the serial memo and the company, OS and version lines, with Apply and
// Undo. It tracks the user's changes itself: while an entry is shown, a key released
// in a field whose text the user changed, or any change the user makes (pasting with
// the mouse too), enables Apply and Undo; Ctrl+Return anywhere in the panel applies.
// Apply enabled means the panel holds typing that is not stored yet. It knows nothing
// of list files; the window hands it texts and takes texts back.
class EntryPanel : public QFrame
{
    Q_OBJECT
public:
    explicit EntryPanel(QWidget* parent = nullptr);

    // The entry the fields belong to, or NoEntry (nothing to apply to).
    EntryId entry() const { return entry_; }
    void setEntry(EntryId id);

    QString program() const;
    void setProgram(const QString& text);
    // The memo's text with its line breaks as CR LF, exactly as it holds it.
    QString serial() const;
    // Appends `line` and a line break at the end of the memo and marks the memo
    // as changed; CR LF pairs inside `line` show as further lines.
    void appendSerialLine(const QString& line);
    // The serial as the memo shows it, lines broken by "\n", without the line break the
    // showing put after it: what Copy serial puts on the clipboard.
    QString serialForCopy() const;
    // Replaces the memo's whole text and lets it scroll (the About text).
    void showLongText(const QString& text);
    QString company() const;
    void setCompany(const QString& text);
    QString os() const;
    void setOS(const QString& text);
    QString version() const;
    void setVersion(const QString& text);

    // Empties the five fields, forgets the entry and disables Apply and Undo.
    void clear();
    // The fields now show what is stored: their changed flags are cleared and
    // Apply and Undo disabled.
    void markUnchanged();
    void setApplyEnabled(bool enabled);
    bool applyEnabled() const;
    // The memo scrolls only while it shows a long text; an entry's serial is short.
    void setSerialScrolls(bool scrolls);

signals:
    void applyClicked();
    void undoClicked();
    void copySerialClicked();
    // Apply became enabled or disabled: the panel now holds unapplied typing or not.
    void applyEnabledChanged(bool enabled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void userChanged();

    EntryId entry_ = NoEntry;
    bool filling_ = false; // the window is setting texts, the user is not typing
    QLineEdit* EditProgram = nullptr;
    QPlainTextEdit* MemoSerial = nullptr;
    QLineEdit* EditCompany = nullptr;
    QLineEdit* EditOS = nullptr;
    QLineEdit* EditVersion = nullptr;
    QPushButton* BitBtnApply = nullptr;
    QPushButton* BitBtnUndo = nullptr;
    QPushButton* CopySerial = nullptr;
};
