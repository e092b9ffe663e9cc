/*
 * Shows the program's questions, messages and file pickers as modal Qt dialogs and turns what the
 * user did into plain return values. The message boxes take their icon from the desktop theme
 * where it has one, and the simple ones go through one helper that returns the button pressed. The
 * dialogs open over the widget held in parent_, or over none while that is null. Leaving the
 * number or passphrase dialog without accepting it gives an empty value, which callers have to
 * tell from a real answer.
 */
#include "ui/QtUserPrompts.h"

#include "ui/PassphraseDialog.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QUrl>

#include "NumiraVersion.h"

namespace {
const QString Title = QString::fromLatin1(Numira::Title);

// The icon theme's picture for the kind of message; the style's own where the theme has
// none.
void useThemeIcon(QMessageBox& box)
{
    // The box must have its icon kind set before this is called, as the theme name is chosen from
    // it.
    const char* name = nullptr;
    switch (box.icon()) {
    case QMessageBox::Question:
        name = "dialog-question";
        break;
    case QMessageBox::Information:
        name = "dialog-information";
        break;
    case QMessageBox::Warning:
        name = "dialog-warning";
        break;
    case QMessageBox::Critical:
        name = "dialog-error";
        break;
    // A box made without an icon stays without one.
    case QMessageBox::NoIcon:
        return;
    }
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(name));
    // The style's picture is already in the box at this point, so returning here leaves it in
    // place.
    if (themed.isNull())
        return;
    // The size is in logical pixels and the screen's ratio is passed beside it, so the picture
    // stays sharp when scaled: size 32 at ratio 2 asks for an image of 64 by 64 pixels.
    const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    box.setIconPixmap(themed.pixmap(QSize(size, size), box.devicePixelRatio()));
}

// Runs one box to its end and returns the QMessageBox::StandardButton pressed, as an int.
// byDefault is the button that Enter presses and should be among buttons.
int ask(QWidget* parent, QMessageBox::Icon icon, const QString& text,
        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton byDefault)
{
    QMessageBox box(icon, Title, text, buttons, parent);
    box.setDefaultButton(byDefault);
    useThemeIcon(box);
    return box.exec();
}
} // namespace

UserPrompts::Answer QtUserPrompts::askYesNoCancel(const QString& question)
{
    const int b = ask(parent_, QMessageBox::Question, question,
                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (b == QMessageBox::Yes)
        return Answer::Yes;
    // Whatever is neither Yes nor No counts as Cancel, so that closing the box never passes for a
    // decision.
    return b == QMessageBox::No ? Answer::No : Answer::Cancel;
}

bool QtUserPrompts::askYesNo(const QString& question)
{
    // No is the default here, unlike in askYesNoCancel, so that a hasty Enter does not agree.
    return ask(parent_, QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No,
               QMessageBox::No) == QMessageBox::Yes;
}

int QtUserPrompts::askChoice(const QString& question, const QStringList& answers)
{
    QMessageBox box(QMessageBox::Question, Title, question, QMessageBox::NoButton, parent_);
    useThemeIcon(box);
    QList<QAbstractButton*> buttons;
    for (const QString& answer : answers)
        buttons.append(box.addButton(answer, QMessageBox::AcceptRole));
    if (!buttons.isEmpty())
        box.setDefaultButton(static_cast<QPushButton*>(buttons.first()));
    box.setEscapeButton(static_cast<QAbstractButton*>(nullptr));
    box.exec();
    // The buttons were appended in the order of the answers, so a button's place in this list is
    // its answer's index; a button not in it gives -1.
    return int(buttons.indexOf(box.clickedButton()));
}

std::optional<int> QtUserPrompts::askNumber(const QString& question, int value, int min, int max)
{
    QInputDialog dialog(parent_);
    dialog.setObjectName(QStringLiteral("NumberDialog"));
    dialog.setWindowTitle(Title);
    // The dialog makes its spin box for this mode, so the mode has to be set before findChild()
    // looks for the box below.
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setLabelText(question);
    dialog.setIntRange(min, max);
    // The spin box keeps the value within the range: 12 with a range of 1 to 10 starts at 10.
    dialog.setIntValue(value);
    // The box says what it asks for when a screen reader enters it.
    if (auto* box = dialog.findChild<QSpinBox*>()) {
        box->setObjectName(QStringLiteral("NumberBox"));
        box->setAccessibleName(question);
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.intValue();
}

void QtUserPrompts::showInformation(const QString& text)
{
    ask(parent_, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

void QtUserPrompts::showError(const QString& text)
{
    ask(parent_, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

QString QtUserPrompts::chooseOpenFile(const QString& filter)
{
    return QFileDialog::getOpenFileName(parent_, QString(), QString(), filter);
}

QString QtUserPrompts::chooseSaveFile(const QString& filter)
{
    // The window asks about replacing a file itself.
    return QFileDialog::getSaveFileName(parent_, QString(), QString(), filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString QtUserPrompts::chooseImportFile(const QString& filter, QString& selectedFilter)
{
    // The filter picked is written back through the pointer; a filter already named in
    // selectedFilter on entry is the one the dialog starts with.
    return QFileDialog::getOpenFileName(parent_, QString(), QString(), filter, &selectedFilter);
}

QString QtUserPrompts::chooseExportFile(const QString& filter, QString& selectedFilter)
{
    return QFileDialog::getSaveFileName(parent_, QString(), QString(), filter, &selectedFilter,
                                        QFileDialog::DontConfirmOverwrite);
}

SecretText QtUserPrompts::askPassphrase(const QString& file, PassphraseSource::Purpose purpose,
                                        bool retry)
{
    PassphraseDialog dialog(file, purpose, retry, parent_);
    // The text is taken out only after an accept, while the dialog still exists; an empty result
    // stands for a cancel.
    return execDialog(dialog) == QDialog::Accepted ? dialog.take() : SecretText();
}

// Setting a parent resets a widget's window flags, so they are passed along with Qt::Dialog;
// otherwise the dialog would become a plain child drawn inside the window. A dialog that already
// has a parent keeps it.
int QtUserPrompts::execDialog(QDialog& dialog)
{
    // A dialog made without a window (by a controller that knows none) still opens over
    // the main window, as a message box does.
    if (!dialog.parentWidget() && parent_)
        dialog.setParent(parent_, dialog.windowFlags() | Qt::Dialog);
    return dialog.exec();
}

void QtUserPrompts::openUrl(const QString& url)
{
    QDesktopServices::openUrl(QUrl(url));
}
