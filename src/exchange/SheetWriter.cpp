/*
 * Streams entries as rows of one zip part: write() checks the row limit, has the derived class
 * append the XML, then lets the archive flush. finish() must follow the last entry to close both
 * sheet and archive.
 */
#include "exchange/SheetWriter.h"

#include "format/FileError.h"

#include <QCoreApplication>

#include <array>
#include <charconv>
#include <utility>

namespace {
// The rows of a sheet, the header's included.
constexpr quint32 SheetRows = 1048576;
} // namespace

SheetWriter::SheetWriter(QIODevice& out, QString fileName, QByteArrayView sheetTail)
    : fileName_(fileName), zip_(out, std::move(fileName)), filling_(zip_.stream()),
      sheetTail_(sheetTail)
{
}

SheetWriter::~SheetWriter() = default;

void SheetWriter::write(QByteArrayView program, std::span<const QByteArrayView> fields)
{
    // row_ starts at 1 for the header, so 1048575 entries fit.
    if (row_ >= SheetRows)
        throw FileError(fileName_, QCoreApplication::translate(
                                       "XlsxWriter", "A sheet holds no more than %1 entries")
                                       .arg(SheetRows - 1));
    writeRow(program, fields);
    ++row_;
    zip_.flushIfFull();
}

void SheetWriter::appendNumber(QByteArray& out, qint64 n)
{
    // The longest qint64 takes 20 characters, sign included.
    std::array<char, 24> digits{};
    const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), n).ptr;
    out.append(digits.data(), end - digits.data());
}

void SheetWriter::finish()
{
    if (std::exchange(finished_, true))
        return;
    filling_.append(sheetTail_);
    zip_.finish();
}
