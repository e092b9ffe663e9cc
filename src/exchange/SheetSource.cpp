#include "exchange/SheetSource.h"

#include "exchange/OdsRowSource.h"
#include "exchange/XlsxRowSource.h"

namespace SheetSource {

bool isSheet(EntryWriter::Format format)
{
    return format == EntryWriter::Format::Xlsx || format == EntryWriter::Format::Ods;
}

std::unique_ptr<RowSource> open(EntryWriter::Format format, QFile& file, const QString& fileName)
{
    if (format == EntryWriter::Format::Ods)
        return std::make_unique<OdsRowSource>(file, fileName);
    return std::make_unique<XlsxRowSource>(file, fileName);
}

} // namespace SheetSource
