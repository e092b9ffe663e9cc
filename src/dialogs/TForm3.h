#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class UserPrompts;
struct EntryHandOver;

// The add-entry dialog: the user types one new entry, and OK or Bounce hand it to
// the main window. A new window is made for every showing; the outcome of the
// showing is kept in the Tag of the shared instance, which is never shown.
class TForm3 : public QDialog
{
    Q_OBJECT
public:
    enum Outcome : int { OutcomeCancel = 0, OutcomeOK = 1, OutcomeBounce = 2 };

    // A window for one showing. `shared` is the instance that keeps the outcome;
    // without it, the window keeps its own. A new window starts the outcome as Cancel.
    TForm3(EntryHandOver& handOver, UserPrompts& prompts, TForm3* shared = nullptr,
           QWidget* parent = nullptr);
    // The shared instance: it keeps the outcome of every showing and is never shown,
    // so it has nothing to hand over (its ReadFormInfo refuses).
    explicit TForm3(QWidget* parent = nullptr);

    // Outcome of the latest showing, on the shared instance: 0 Cancel, 1 OK, 2 Bounce.
    int Tag = OutcomeCancel;

    QString program() const;
    void setProgram(const QString& text);
    // The serial with "\n" between the typed lines.
    QString serial() const;
    void setSerial(const QString& text);
    QString company() const;
    void setCompany(const QString& text);
    QString os() const;
    void setOS(const QString& text);
    QString version() const;
    void setVersion(const QString& text);

    // Copies the five fields into the hand-over as a list stores them (TypedEntry): the
    // serial as its typed lines, each followed by CR LF. A field that a list file cannot
    // hold is reported to the user and focused, and nothing is copied: returns false then.
    bool ReadFormInfo();

public slots:
    void BitBtnOKClick();
    void BitBtnBounceClick();
    void BitBtnCancelClick();
    // Every way of closing without OK or Bounce (Esc, the close box) is a Cancel.
    void reject() override;

private:
    TForm3(EntryHandOver* handOver, UserPrompts* prompts, TForm3* shared, QWidget* parent);
    void setOutcome(Outcome outcome);

    EntryHandOver* handOver_ = nullptr;
    UserPrompts* prompts_ = nullptr;
    TForm3* shared_ = nullptr;

    QLabel* LabelProgram = nullptr;
    QLineEdit* EditProgram = nullptr;
    QLabel* LabelSerial = nullptr;
    QPlainTextEdit* MemoSerial = nullptr;
    QLabel* LabelCompany = nullptr;
    QLineEdit* EditCompany = nullptr;
    QLabel* LabelOS = nullptr;
    QComboBox* ComboBoxOS = nullptr;
    QLabel* LabelVersion = nullptr;
    QLineEdit* EditVersion = nullptr;
    QPushButton* BitBtnOK = nullptr;
    QPushButton* BitBtnBounce = nullptr;
    QPushButton* BitBtnCancel = nullptr;
};
