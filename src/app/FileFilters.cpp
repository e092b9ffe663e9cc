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

QString exportFile()
{
    return QCoreApplication::translate("ListController",
                                       "CSV Files (*.csv);;JSON Files (*.json);;"
                                       "Excel Workbook (*.xlsx);;OpenDocument Spreadsheet (*.ods);;"
                                       "KeePass XML File (*.xml)");
}

QString saveList()
{
    return QCoreApplication::translate("ListController",
                                       "Numira File (*.NRQ *.nrq);;Locked Numira File (*.nrq.gpg);;"
                                       "All Files (*)");
}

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
