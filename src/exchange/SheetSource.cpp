/*
 * Picks the row reader for a spreadsheet by its format, and words the notice about the sheets that
 * were left unread.
 */
#include "exchange/SheetSource.h"

#include "exchange/OdsRowSource.h"
#include "exchange/XlsxRowSource.h"

#include <QCoreApplication>

namespace SheetSource {

bool isSheet(EntryWriter::Format format)
{
    return format == EntryWriter::Format::Xlsx || format == EntryWriter::Format::Ods;
}

std::unique_ptr<RowSource> open(EntryWriter::Format format, QFile& file, const QString& fileName,
                                const QString& sheet)
{
    if (format == EntryWriter::Format::Ods)
        return std::make_unique<OdsRowSource>(file, fileName, sheet);
    // Any format but Ods ends up here, so the caller must already know that it has a sheet.
    return std::make_unique<XlsxRowSource>(file, fileName, sheet);
}

QString othersText(const RowSource& rows)
{
    QStringList others = rows.sheetNames();
    // With sheets A, B and C of which A was read, B and C stay.
    others.removeOne(rows.sheetName());
    if (others.isEmpty())
        return {};
    return QCoreApplication::translate("SheetSource", "%n more sheets not read: %1", nullptr,
                                       int(others.size()))
        .arg(others.join(QStringLiteral(", ")));
}

} // namespace SheetSource
