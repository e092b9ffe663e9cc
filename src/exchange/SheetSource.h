#pragma once

#include "exchange/EntryWriter.h"
#include "exchange/RowSource.h"

#include <QFile>
#include <QString>

#include <memory>

// The first sheet of a spreadsheet file of the format (XLSX or ODS) as rows: the one
// place that tells which reader a sheet takes. Throws as the readers do.
namespace SheetSource {
bool isSheet(EntryWriter::Format format);
// `sheet` names the sheet to read; empty: the first. A name the workbook lacks is refused.
std::unique_ptr<RowSource> open(EntryWriter::Format format, QFile& file, const QString& fileName,
                                const QString& sheet = {});
// "2 more sheets not read: Licences 2025, Notes", or empty when the source read them all.
QString othersText(const RowSource& rows);
} // namespace SheetSource
