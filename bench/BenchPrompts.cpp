/*
 * Gives each prompt a ready reply, so a timed step runs straight through with no modal dialog to
 * wait for. Questions, information and errors share lastMessage, where a later text replaces the
 * earlier one.
 */
#include "BenchPrompts.h"

#include <QDialog>

UserPrompts::Answer BenchPrompts::askYesNoCancel(const QString& question)
{
    lastMessage = question;
    return Answer::No;
}

bool BenchPrompts::askYesNo(const QString& question)
{
    lastMessage = question;
    return true;
}

void BenchPrompts::showInformation(const QString& text)
{
    lastMessage = text;
}

void BenchPrompts::showError(const QString& text)
{
    lastMessage = text;
}

QString BenchPrompts::chooseOpenFile(const QString&)
{
    return openFile;
}

QString BenchPrompts::chooseSaveFile(const QString&)
{
    return saveFile;
}

QString BenchPrompts::chooseImportFile(const QString&, QString& selectedFilter)
{
    // Clears whatever the caller passed in, so the path is all this answer carries.
    selectedFilter.clear();
    return openFile;
}

QString BenchPrompts::chooseExportFile(const QString&, QString& selectedFilter)
{
    selectedFilter.clear();
    return saveFile;
}

int BenchPrompts::execDialog(QDialog&)
{
    return QDialog::Rejected;
}

void BenchPrompts::openUrl(const QString&) {}
