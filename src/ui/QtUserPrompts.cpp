/*
 * Shows questions, notices and file choices as modal Qt dialogs over parent_ and turns their
 * results into the plain values of UserPrompts: an Answer, a bool, an index or a path. Calls that
 * show a dialog return once it is closed; openUrl just passes the address to the desktop.
 */
#include "ui/QtUserPrompts.h"

#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "NumiraVersion.h"

namespace {
const QString Title = QString::fromLatin1(Numira::Title);
}

UserPrompts::Answer QtUserPrompts::askYesNoCancel(const QString& question)
{
    const auto b = QMessageBox::question(parent_, Title, question,
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                         QMessageBox::Yes);
    if (b == QMessageBox::Yes)
        return Answer::Yes;
    // Whatever is neither Yes nor No becomes Cancel.
    return b == QMessageBox::No ? Answer::No : Answer::Cancel;
}

bool QtUserPrompts::askYesNo(const QString& question)
{
    // No is the default button, so a stray Enter does not agree.
    return QMessageBox::question(parent_, Title, question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

int QtUserPrompts::askChoice(const QString& question, const QStringList& answers)
{
    QMessageBox box(QMessageBox::Question, Title, question, QMessageBox::NoButton, parent_);
    // Filled in the order of answers, so a button's position here is the index to return.
    QList<QAbstractButton*> buttons;
    for (const QString& answer : answers)
        buttons.append(box.addButton(answer, QMessageBox::AcceptRole));
    if (!buttons.isEmpty())
        box.setDefaultButton(static_cast<QPushButton*>(buttons.first()));
    box.setEscapeButton(static_cast<QAbstractButton*>(nullptr));
    box.exec();
    return int(buttons.indexOf(box.clickedButton()));
}

void QtUserPrompts::showInformation(const QString& text)
{
    QMessageBox::information(parent_, Title, text);
}

void QtUserPrompts::showError(const QString& text)
{
    QMessageBox::critical(parent_, Title, text);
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
    // selectedFilter works both ways in Qt: its value on entry picks the filter shown first.
    return QFileDialog::getOpenFileName(parent_, QString(), QString(), filter, &selectedFilter);
}

QString QtUserPrompts::chooseExportFile(const QString& filter, QString& selectedFilter)
{
    return QFileDialog::getSaveFileName(parent_, QString(), QString(), filter, &selectedFilter,
                                        QFileDialog::DontConfirmOverwrite);
}

// The flags go along with the new parent because QWidget::setParent without them makes the dialog
// a plain child inside the window. The parent stays set after exec returns.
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
