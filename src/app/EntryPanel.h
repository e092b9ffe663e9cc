#pragma once

#include "entries/EntryTable.h"
#include "format/EntryRecord.h"

#include <QFrame>
#include <QString>

#include <optional>

class ListDocument;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The panel beside the lists that shows one entry's fields: the read-only program
// name, the serial memo and the company, OS and version lines, with Apply and
// Undo. It tracks the user's changes itself: while an entry is shown, a key released
// in a field whose text the user changed, or any change the user makes (pasting with
// the mouse too), enables Apply and Undo; Ctrl+Return anywhere in the panel applies.
// Apply enabled means the panel holds typing that is not stored yet. It shows an entry
// as ListDocument::readEntry gives it and turns its typing back into fields; it knows
// no separator byte.
//
// The serial memo holds the serial and, after it, each field beyond the fourth as a line
// "???" + text ("???" + text + "???" when shown from the result list). Typed back, those
// lines, the first of them up to as many as were shown, become fields of their own; any
// other line is serial text.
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
    // The serial as the memo shows it, lines broken by "\n": what Copy serial puts on
    // the clipboard.
    QString serialForCopy() const;
    // Replaces the memo's whole text and lets it scroll (the About text).
    void showLongText(const QString& text);
    QString company() const;
    void setCompany(const QString& text);
    QString os() const;
    void setOS(const QString& text);
    QString version() const;
    void setVersion(const QString& text);

    // Shows an entry of `document`: its name, then its fields, each cut to the field show
    // limit; the fields then count as unchanged. When the working copy cannot be read
    // the FileError goes to the caller, and the panel keeps what it has filled so far.
    void showEntry(ListDocument& document, EntryId id, bool fromResultList);
    // The most a field is shown of (16 MiB).
    void setFieldShowLimit(qsizetype bytes) { fieldShowLimit_ = bytes; }
    // The shown entry has a field longer than the limit: it is shown cut, so Apply would
    // lose the rest of it.
    bool shownCut() const { return shownCut_; }

    // Text a field cannot hold: its character and the field's name.
    struct Refusal
    {
        QString character;
        QString field;
    };
    // The fields as typed, as the entry's record, encoded as every typed entry is
    // (TypedEntry): the serial (less a line break the user left after its last line),
    // company, OS, version and the extra-field lines. Nothing when a field holds text a
    // list cannot, told by `refusal`.
    std::optional<EntryRecord> typedRecord(Refusal& refusal) const;

    // Empties the five fields, forgets the entry and disables Apply and Undo.
    void clear();
    // clear(), and the fields' own undo of what they held goes too (a locked list let go of).
    void wipe();
    // The fields now show what is stored: their changed flags are cleared and
    // Apply and Undo disabled.
    void markUnchanged();
    void setApplyEnabled(bool enabled);
    bool applyEnabled() const;
    // The memo scrolls, in a fixed-width font and at least LongTextColumns characters
    // wide, only while it shows a long text (the read-me); an entry's serial is short.
    void setSerialScrolls(bool scrolls);
    static constexpr int LongTextColumns = 60;

    QSize minimumSizeHint() const override;

signals:
    void applyClicked();
    void undoClicked();
    void copySerialClicked();
    // Apply became enabled or disabled: the panel now holds unapplied typing or not.
    void applyEnabledChanged(bool enabled);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Forgets the entry shown and what was shown of it, leaving the fields' texts.
    void forgetShown();
    static constexpr int NarrowestWidth = 289;

    void userChanged();
    // Shows the lines in the memo, without a line break after the last, the caret at the
    // start; the memo then counts as unchanged by the user.
    void showSerialLines(const QStringList& lines);

    EntryId entry_ = NoEntry;
    qsizetype fieldShowLimit_ = qsizetype(16) << 20;
    bool shownCut_ = false;
    // How many fields beyond the fourth the memo shows as "???" lines, and whether they
    // were shown from the result list (whose lines end with "???" too).
    qsizetype shownExtraFields_ = 0;
    bool shownFromResults_ = false;
    // The memo's text as shown ended with a line break (the field's own).
    bool shownEndsWithBreak_ = false;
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
