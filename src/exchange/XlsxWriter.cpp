#include "exchange/XlsxWriter.h"

#include "exchange/ExchangeEntry.h"

#include "exchange/Utf8Text.h"
#include "exchange/WorkbookParts.h"
#include "format/FileError.h"
#include "format/WriteAll.h"

#include <QCoreApplication>
#include <QDateTime>

#include <minizip/zip.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <utility>

namespace {
constexpr std::size_t NamedFields = 4;
constexpr int SerialColumn = 1;
constexpr int ExtraColumn = 5;
// The rows of a sheet, the header's included.
constexpr quint32 SheetRows = 1048576;
constexpr auto& Headings = ExchangeEntry::Headings;
// The most a cell holds.
constexpr qsizetype CellCharacters = 32767;
// An entry of an ordinary zip archive holds less than 4 GB; an archive that always
// announced larger ones (zip64) is refused by some spreadsheets.
constexpr qint64 SheetBytesLimit = 0xFFFFFFFFLL;
// The sheet goes to the compressing thread in blocks of about this size.
constexpr qsizetype BlockBytes = qsizetype(1) << 20;
// Deflate's fastest level: the sheet is mostly the same markup over and over, which it
// takes nearly as well as the default level (61 against 53 MB for 1,000,000 entries) in
// less than half the time, and the compression is what the export waits for.
constexpr int CompressionLevel = 1;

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

// XML 1.0 allows no control character but tab, LF and CR, and a reader turns a CR into
// LF: those go as the sheet's escape.
bool needsEscape(uchar c)
{
    return c < 0x20 && c != '\t' && c != '\n';
}

void appendHex4(QByteArray& out, uchar c)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    out.append("_x00");
    out.append(Digits[c >> 4]);
    out.append(Digits[c & 0xF]);
    out.append('_');
}

// The archive's file functions over a device; the stream is the Output itself.
using Output = XlsxWriter::Output;

voidpf openOutput(voidpf opaque, const void*, int)
{
    return opaque;
}

uLong readNothing(voidpf, voidpf, void*, uLong)
{
    return 0;
}

uLong writeOutput(voidpf, voidpf stream, const void* buf, uLong size)
{
    auto* out = static_cast<Output*>(stream);
    if (!writeAll(out->device, QByteArrayView(static_cast<const char*>(buf), qsizetype(size)))) {
        if (out->failure.isEmpty())
            out->failure = writeFailureReason(out->device);
        return 0;
    }
    return size;
}

ZPOS64_T tellOutput(voidpf, voidpf stream)
{
    return ZPOS64_T(static_cast<Output*>(stream)->device.pos());
}

long seekOutput(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    QIODevice& device = static_cast<Output*>(stream)->device;
    qint64 to = qint64(offset);
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        to += device.pos();
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        to += device.size();
    return device.seek(to) ? 0 : -1;
}

int closeOutput(voidpf, voidpf)
{
    return 0; // the device is the caller's
}

int outputError(voidpf, voidpf stream)
{
    return static_cast<Output*>(stream)->failure.isEmpty() ? 0 : 1;
}

void appendNumber(QByteArray& out, quint32 n)
{
    std::array<char, 12> digits{};
    const char* end = std::to_chars(digits.data(), digits.data() + digits.size(), n).ptr;
    out.append(digits.data(), end - digits.data());
}

zip_fileinfo madeNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    zip_fileinfo info{};
    info.tmz_date.tm_sec = uInt(now.time().second());
    info.tmz_date.tm_min = uInt(now.time().minute());
    info.tmz_date.tm_hour = uInt(now.time().hour());
    info.tmz_date.tm_mday = uInt(now.date().day());
    info.tmz_date.tm_mon = uInt(now.date().month() - 1);
    info.tmz_date.tm_year = uInt(now.date().year());
    return info;
}

} // namespace

XlsxWriter::XlsxWriter(QIODevice& out, QString fileName)
    : fileName_(std::move(fileName)), output_{out, {}}
{
    zlib_filefunc64_def functions{};
    functions.zopen64_file = openOutput;
    functions.zread_file = readNothing;
    functions.zwrite_file = writeOutput;
    functions.ztell64_file = tellOutput;
    functions.zseek64_file = seekOutput;
    functions.zclose_file = closeOutput;
    functions.zerror_file = outputError;
    functions.opaque = &output_;
    zip_ = zipOpen2_64(nullptr, APPEND_STATUS_CREATE, nullptr, &functions);
    if (!zip_)
        fail(ZIP_ERRNO);
    try {
        begin();
    } catch (...) {
        // No destructor runs for a constructor that throws: the archive is freed here.
        zipClose(std::exchange(zip_, nullptr), nullptr);
        throw;
    }
    // From here on only this thread writes into the archive, until finish() or the end.
    compressor_ = std::thread(&XlsxWriter::compressBlocks, this);
}

void XlsxWriter::begin()
{
    part("[Content_Types].xml", WorkbookParts::ContentTypes);
    part("_rels/.rels", WorkbookParts::PackageRelations);
    part("docProps/app.xml", WorkbookParts::AppProperties);
    part("docProps/core.xml", QString::fromLatin1(WorkbookParts::CoreProperties)
                                  .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate))
                                  .toLatin1());
    part("xl/workbook.xml", WorkbookParts::Workbook);
    part("xl/_rels/workbook.xml.rels", WorkbookParts::WorkbookRelations);
    part("xl/styles.xml", WorkbookParts::Styles);

    const zip_fileinfo info = madeNow();
    if (const int e = zipOpenNewFileInZip64(zip_, "xl/worksheets/sheet1.xml", &info, nullptr, 0,
                                            nullptr, 0, nullptr, Z_DEFLATED, CompressionLevel, 0))
        fail(e);
    filling_.reserve(BlockBytes + BlockBytes / 4);
    filling_.append(WorkbookParts::SheetHead);
    filling_.append("<row r=\"1\">");
    for (int c = 0; c < int(Headings.size()); ++c) {
        filling_.append("<c r=\"").append(char('A' + c)).append("1\" s=\"");
        filling_.append(WorkbookParts::HeadingStyle).append("\" t=\"inlineStr\"><is><t>");
        filling_.append(Headings[std::size_t(c)]).append("</t></is></c>");
    }
    filling_.append("</row>");
    row_ = 1;
}

XlsxWriter::~XlsxWriter()
{
    // Not finished: what waits is not written.
    queue_.stop();
    if (compressor_.joinable())
        compressor_.join();
    // Frees the archive; what it writes on the way is the caller's to drop.
    if (zip_)
        zipClose(zip_, nullptr);
}

void XlsxWriter::part(const char* name, QByteArrayView content)
{
    const zip_fileinfo info = madeNow();
    int e = zipOpenNewFileInZip64(zip_, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                  Z_DEFAULT_COMPRESSION, 0);
    if (e == ZIP_OK)
        e = zipWriteInFileInZip(zip_, content.data(), unsigned(content.size()));
    if (e == ZIP_OK)
        e = zipCloseFileInZip(zip_);
    if (e != ZIP_OK)
        fail(e);
}

void XlsxWriter::compressBlocks()
{
    while (const std::optional<QByteArray> block = queue_.take()) {
        if (const int e = zipWriteInFileInZip(zip_, block->constData(), unsigned(block->size()))) {
            error_ = e;
            queue_.stop(); // nothing more is written; the caller hears of it
            return;
        }
    }
}

void XlsxWriter::handOver()
{
    sheetBytes_ += filling_.size();
    if (sheetBytes_ >= SheetBytesLimit)
        throw FileError(fileName_, QCoreApplication::translate(
                                       "XlsxWriter", "The sheet would be larger than 4 GB"));
    // Refused only once the compressing thread has failed and stopped the queue.
    if (!queue_.give(std::move(filling_)))
        fail(error_);
    filling_ = QByteArray();
    filling_.reserve(BlockBytes + BlockBytes / 4);
}

void XlsxWriter::fail(int error) const
{
    const QString reason =
        !output_.failure.isEmpty() ? output_.failure : QStringLiteral("zip error %1").arg(error);
    throw FileError(
        fileName_,
        QCoreApplication::translate("XlsxWriter", "Cannot write the workbook (%1)").arg(reason));
}

void XlsxWriter::cell(int column, QByteArrayView listText, bool lines)
{
    if (listText.isEmpty())
        return; // an empty cell needs no record
    utf8_.resize(0);
    Utf8Text::appendFromList(listText, utf8_);
    const bool special = std::any_of(utf8_.cbegin(), utf8_.cend(),
                                     [](char c) { return c == '_' || needsEscape(uchar(c)); });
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
            } else if (needsEscape(uchar(c))) {
                appendHex4(out, uchar(c));
            } else if (escapeAt(utf8_, i)) {
                out.append("_x005F_");
            } else {
                out.append(c);
            }
        }
        utf8_ = std::move(out);
    }
    // A spreadsheet counts a cell's characters; so does this, to say which entry is too long.
    const auto characters = std::count_if(utf8_.cbegin(), utf8_.cend(),
                                          [](char c) { return (uchar(c) & 0xC0) != 0x80; });
    if (characters > CellCharacters)
        throw FileError(
            fileName_, QCoreApplication::translate(
                           "XlsxWriter",
                           "Entry %1, %2: the text is longer than a cell holds (32,767 characters)")
                           .arg(row_)
                           .arg(Headings[std::size_t(column)]));
    const bool wrapped = lines && utf8_.contains('\n');
    filling_.append("<c r=\"").append(char('A' + column));
    appendNumber(filling_, row_ + 1);
    filling_.append("\" s=\"").append(wrapped ? WorkbookParts::WrappedStyle
                                              : WorkbookParts::TextStyle);
    // Spaces at either end are kept only when the text says so.
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    filling_.append(space(utf8_.front()) || space(utf8_.back())
                        ? "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                        : "\" t=\"inlineStr\"><is><t>");
    for (const char c : std::as_const(utf8_)) {
        switch (c) {
        case '&':
            filling_.append("&amp;");
            break;
        case '<':
            filling_.append("&lt;");
            break;
        case '>':
            filling_.append("&gt;");
            break;
        default:
            filling_.append(c);
        }
    }
    filling_.append("</t></is></c>");
}

void XlsxWriter::write(QByteArrayView program, std::span<const QByteArrayView> fields)
{
    if (row_ >= SheetRows)
        throw FileError(fileName_, QCoreApplication::translate(
                                       "XlsxWriter", "A sheet holds no more than %1 entries")
                                       .arg(SheetRows - 1));
    filling_.append("<row r=\"");
    appendNumber(filling_, row_ + 1);
    filling_.append("\">");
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
    filling_.append("</row>");
    ++row_;
    if (filling_.size() >= BlockBytes)
        handOver();
}

void XlsxWriter::finish()
{
    if (!zip_)
        return; // finished before
    filling_.append(WorkbookParts::SheetTail);
    handOver();
    queue_.close();
    compressor_.join();
    if (error_)
        fail(error_);
    if (const int e = zipCloseFileInZip(zip_))
        fail(e);
    const int e = zipClose(std::exchange(zip_, nullptr), nullptr);
    if (e != ZIP_OK || !output_.failure.isEmpty())
        fail(e);
}
