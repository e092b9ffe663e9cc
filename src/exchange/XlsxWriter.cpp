#include "exchange/XlsxWriter.h"

#include "exchange/Utf8Text.h"
#include "format/FileError.h"
#include "format/SafeFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {
constexpr std::size_t NamedFields = 4;
constexpr int SerialColumn = 1;
constexpr int ExtraColumn = 5;
// The rows of a sheet, the header's included.
constexpr quint32 SheetRows = 1048576;
constexpr std::array<const char*, 6> Headings = {"Program", "Serial",  "Company",
                                                 "OS",      "Version", "Extra"};
// Wide enough for the usual name, serial and so on; a spreadsheet widens on demand.
constexpr std::array<double, 6> Widths = {32, 40, 24, 16, 12, 40};
// The most a cell holds.
constexpr qsizetype CellCharacters = 32767;
// Rows handed to the library's thread at a time, and about the bytes of their texts.
constexpr quint32 BatchRows = 4096;
constexpr qsizetype BatchBytes = qsizetype(512) << 10;

// What a spreadsheet takes for an escaped character (_x0041_ is "A") must stand for
// itself: its underscore is escaped in turn, as _x005F_.
bool escapeAt(const QByteArray& text, qsizetype i)
{
    if (i + 7 > text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_')
        return false;
    for (qsizetype k = i + 2; k < i + 6; ++k)
        if (!std::isxdigit(uchar(text[k])))
            return false;
    return true;
}

} // namespace

XlsxWriter::XlsxWriter(const QString& path, QString fileName) : fileName_(std::move(fileName))
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    book_ = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!book_)
        throw FileError(fileName_, QCoreApplication::translate(
                                       "XlsxWriter", "Cannot start the workbook (out of memory)"));
    sheet_ = workbook_add_worksheet(book_, "Entries");
    text_ = workbook_add_format(book_);
    wrapped_ = workbook_add_format(book_);
    lxw_format* heading = workbook_add_format(book_);
    if (!sheet_ || !text_ || !wrapped_ || !heading)
        fail(LXW_ERROR_MEMORY_MALLOC_FAILED);
    // "@" is the text format: what is typed into the sheet later stays text as well.
    for (lxw_format* f : {text_, wrapped_, heading})
        format_set_num_format(f, "@");
    format_set_text_wrap(wrapped_);
    format_set_align(wrapped_, LXW_ALIGN_VERTICAL_TOP);
    format_set_bold(heading);
    for (int c = 0; c < int(Widths.size()); ++c)
        if (const lxw_error e = worksheet_set_column(sheet_, lxw_col_t(c), lxw_col_t(c),
                                                     Widths[std::size_t(c)], text_))
            fail(e);
    worksheet_freeze_panes(sheet_, 1, 0);
    for (int c = 0; c < int(Headings.size()); ++c)
        if (const lxw_error e =
                worksheet_write_string(sheet_, 0, lxw_col_t(c), Headings[std::size_t(c)], heading))
            fail(e);
    row_ = 1;
    // From here on only this thread calls the library, until finish() or the end.
    writer_ = std::thread(&XlsxWriter::writeBatches, this);
}

XlsxWriter::~XlsxWriter()
{
    // Not finished: what waits is not written.
    queue_.stop();
    if (writer_.joinable())
        writer_.join();
    // A workbook not finished is dropped: what it wrote is the caller's to remove.
    if (book_)
        lxw_workbook_free(book_);
}

void XlsxWriter::writeBatches()
{
    while (const std::optional<Batch> batch = queue_.take()) {
        for (const Cell& c : batch->cells) {
            if (const int error = worksheet_write_string(sheet_, c.row, lxw_col_t(c.column),
                                                         batch->texts.constData() + c.at,
                                                         c.wrapped ? wrapped_ : text_)) {
                error_ = error;
                queue_.stop(); // nothing more is written; the caller hears of it
                return;
            }
        }
    }
}

void XlsxWriter::handOver()
{
    // Refused only once the library's thread has failed and stopped the queue.
    if (!queue_.give(std::move(filling_)))
        fail(error_);
    filling_ = Batch{};
    filling_.texts.reserve(BatchBytes);
    filling_.cells.reserve(BatchRows * Headings.size());
}

void XlsxWriter::fail(int error) const
{
    throw FileError(fileName_,
                    QCoreApplication::translate("XlsxWriter", "Cannot write the workbook (%1)")
                        .arg(QString::fromUtf8(lxw_strerror(lxw_error(error)))));
}

void XlsxWriter::cell(int column, QByteArrayView listText, bool lines)
{
    if (listText.isEmpty())
        return; // an empty cell needs no record
    utf8_.resize(0);
    Utf8Text::appendFromList(listText, utf8_);
    const bool special =
        utf8_.contains('_') || utf8_.contains('\0') || (lines && utf8_.contains('\r'));
    if (special) {
        QByteArray out;
        out.reserve(utf8_.size() + 16);
        for (qsizetype i = 0; i < utf8_.size(); ++i) {
            const char c = utf8_[i];
            if (lines && c == '\r') {
                // A spreadsheet breaks lines at LF alone.
                out.append('\n');
                if (i + 1 < utf8_.size() && utf8_[i + 1] == '\n')
                    ++i;
            } else if (c == '\0') {
                out.append("_x0000_"); // a C string ends at a NUL byte
            } else if (escapeAt(utf8_, i)) {
                out.append("_x005F_");
            } else {
                out.append(c);
            }
        }
        utf8_ = std::move(out);
    }
    // The library counts a cell's characters; so does this, to say which entry is too long.
    const auto characters = std::count_if(utf8_.cbegin(), utf8_.cend(),
                                          [](char c) { return (uchar(c) & 0xC0) != 0x80; });
    if (characters > CellCharacters)
        throw FileError(
            fileName_, QCoreApplication::translate(
                           "XlsxWriter",
                           "Entry %1, %2: the text is longer than a cell holds (32,767 characters)")
                           .arg(row_)
                           .arg(QLatin1String(Headings[std::size_t(column)])));
    const bool broken = lines && utf8_.contains('\n');
    filling_.cells.push_back(Cell{row_, column, broken, filling_.texts.size()});
    filling_.texts.append(utf8_);
    filling_.texts.append('\0');
}

void XlsxWriter::write(QByteArrayView program, std::span<const QByteArrayView> fields)
{
    if (row_ >= SheetRows)
        throw FileError(fileName_, QCoreApplication::translate(
                                       "XlsxWriter", "A sheet holds no more than %1 entries")
                                       .arg(SheetRows - 1));
    cell(0, program, false);
    for (std::size_t i = 0; i < NamedFields && i < fields.size(); ++i)
        cell(int(i) + 1, fields[i], int(i) + 1 == SerialColumn);
    if (fields.size() > NamedFields) {
        extra_.resize(0);
        for (std::size_t i = NamedFields; i < fields.size(); ++i) {
            if (i > NamedFields)
                extra_.append("\r\n");
            extra_.append(fields[i]);
        }
        cell(ExtraColumn, extra_, true);
    }
    ++row_;
    if (row_ % BatchRows == 0)
        handOver();
}

void XlsxWriter::finish()
{
    if (!book_)
        return; // finished before
    if (!filling_.cells.empty())
        handOver();
    queue_.close();
    writer_.join();
    if (error_) {
        lxw_workbook_free(std::exchange(book_, nullptr));
        fail(error_);
    }
    lxw_workbook* book = std::exchange(book_, nullptr);
    if (const lxw_error e = workbook_close(book))
        fail(e);
}

void XlsxWriter::writeFile(const QString& path, QFileDevice::Permissions newFileLimit,
                           const std::function<void(XlsxWriter&)>& fill)
{
    SafeFile::writeByName(path, newFileLimit, [&](const QString& temporaryName) {
        XlsxWriter writer(temporaryName, path);
        fill(writer);
        writer.finish();
    });
}
