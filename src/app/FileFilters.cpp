/*
 * Builds the translated filter texts for the file dialogs and reads back what a picked entry
 * stands for. The entries of a text are parted by ";;", and the dialog's user picks one of them.
 * isLocked and formatOf look only at the patterns in that entry, so a translation may reword the
 * names but must keep patterns such as "*.csv" unchanged.
 */
#include "app/FileFilters.h"

#include <QCoreApplication>

// Worded in the controller's context, where the file dialogs are asked for.
namespace FileFilters {

QString openList()
{
    return QCoreApplication::translate("ListController",
                                       "Numira Files (*.NRQ *.nrq *.nrq.gpg *.NRQ.GPG);;"
                                       "Locked Numira Files (*.nrq.gpg *.NRQ.GPG);;All Files (*)");
}

QString importFile()
{
    return QCoreApplication::translate(
        "ListController", "Numira Files (*.NRQ *.nrq);;CSV Files (*.csv);;"
                          "JSON Files (*.json);;Excel Workbooks (*.xlsx);;"
                          "OpenDocument Spreadsheets (*.ods);;KeePass XML Files (*.xml);;"
                          "All Files (*)");
}

QString exportFile(bool lockedList)
{
    const QString plain = QCoreApplication::translate(
        "ListController", "CSV Files (*.csv);;JSON Files (*.json);;"
                          "Excel Workbook (*.xlsx);;OpenDocument Spreadsheet (*.ods);;"
                          "KeePass XML File (*.xml)");
    // The locked text ends in ";;" so that the plain entries can follow it directly.
    if (!lockedList)
        return plain;
    // A locked list's export is offered locked as the list is, first.
    return QCoreApplication::translate(
               "ListController",
               "Locked CSV Files (*.csv.gpg);;Locked JSON Files (*.json.gpg);;"
               "Locked Excel Workbook (*.xlsx.gpg);;Locked OpenDocument Spreadsheet (*.ods.gpg);;"
               "Locked KeePass XML File (*.xml.gpg);;") +
           plain;
}

// The closing parenthesis ties the match to the end of the patterns: "Locked CSV Files
// (*.csv.gpg)" is locked, "CSV Files (*.csv)" is not.
bool isLocked(const QString& filter)
{
    return filter.contains(QLatin1String(".gpg)"));
}

QString saveList()
{
    return QCoreApplication::translate("ListController",
                                       "Numira File (*.NRQ *.nrq);;Locked Numira File (*.nrq.gpg);;"
                                       "All Files (*)");
}

// The patterns are sought without a closing parenthesis, so "(*.csv.gpg)" gives Csv just as
// "(*.csv)" does. List filters and "All Files (*)" give nothing.
std::optional<EntryWriter::Format> formatOf(const QString& filter)
{
    if (filter.contains(QLatin1String("*.csv")))
        return EntryWriter::Format::Csv;
    if (filter.contains(QLatin1String("*.json")))
        return EntryWriter::Format::Json;
    if (filter.contains(QLatin1String("*.xlsx")))
        return EntryWriter::Format::Xlsx;
    if (filter.contains(QLatin1String("*.ods")))
        return EntryWriter::Format::Ods;
    if (filter.contains(QLatin1String("*.xml")))
        return EntryWriter::Format::KeePassXml;
    return std::nullopt;
}

} // namespace FileFilters
