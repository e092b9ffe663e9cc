/*
 * Turns entries held as list text into CSV or JSON in UTF-8, and picks the writer for each format.
 * A constructor puts the document's opening into block_, each write appends one whole entry, and
 * the block goes to the device when it reaches BlockBytes. The call to finish must come last: it
 * hands over what is still in the block, and for JSON closes the array. Destroying one of these
 * two writers without it drops that rest.
 */
#include "exchange/EntryWriter.h"

#include "exchange/ExchangeEntry.h"
#include "exchange/KeePassXml.h"

#include "exchange/OdsWriter.h"
#include "exchange/Utf8Text.h"
#include "exchange/XlsxWriter.h"
#include "format/FileError.h"
#include "format/WriteAll.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {
constexpr QByteArrayView CrLf{"\r\n"};
constexpr std::size_t NamedFields = 4; // serial, company, OS, version
} // namespace

EntrySink::~EntrySink() = default;

void EntrySink::write(const ExchangeEntry& entry)
{
    // The views point into the entry's own fields, so they hold only for the length of this call.
    std::vector<QByteArrayView> views(entry.fields.begin(), entry.fields.end());
    write(entry.program, views);
}

std::unique_ptr<EntrySink> EntryWriter::create(Format format, QIODevice& out, QString fileName,
                                               bool byteOrderMark)
{
    switch (format) {
    case Format::Csv:
        return std::make_unique<CsvWriter>(out, std::move(fileName), byteOrderMark);
    case Format::Json:
        return std::make_unique<JsonWriter>(out, std::move(fileName));
    case Format::Xlsx:
        if (!out.isSequential())
            return std::make_unique<XlsxWriter>(out, std::move(fileName));
        // The name is moved from only in the return above, so it is still whole for this error.
        throw FileError(fileName,
                        QCoreApplication::translate(
                            "EntryWriter", "An XLSX workbook can only be written to a file"));
    case Format::KeePassXml:
        return std::make_unique<KeePassXmlWriter>(out, std::move(fileName));
    case Format::Ods:
        if (!out.isSequential())
            return std::make_unique<OdsWriter>(out, std::move(fileName));
        throw FileError(fileName,
                        QCoreApplication::translate(
                            "EntryWriter", "An ODS spreadsheet can only be written to a file"));
    }
    throw FileError(fileName, QCoreApplication::translate("EntryWriter", "Unknown format"));
}

EntryWriter::EntryWriter(QIODevice& out, QString fileName)
    : out_(out), fileName_(std::move(fileName))
{
    // The size is tested only after a whole entry is appended, so the block passes BlockBytes
    // before it is flushed; the extra quarter takes that overshoot without growing.
    block_.reserve(BlockBytes + BlockBytes / 4);
}

EntryWriter::~EntryWriter() = default;

void EntryWriter::flush()
{
    if (!writeAll(out_, block_))
        throw FileError(fileName_,
                        QCoreApplication::translate("EntryWriter", "Cannot write the file (%1)")
                            .arg(writeFailureReason(out_)));
    // Keeps the allocated room for the next block. After a failed write the throw comes first, and
    // the block is left as it was.
    block_.resize(0);
}

CsvWriter::CsvWriter(QIODevice& out, QString fileName, bool byteOrderMark)
    : EntryWriter(out, std::move(fileName))
{
    if (byteOrderMark)
        block_.append("\xEF\xBB\xBF");
    // The headings all differ, so comparing with the first one is enough to leave out the comma
    // before it.
    for (const QLatin1StringView heading : ExchangeEntry::Headings)
        block_.append(heading == ExchangeEntry::Headings.front() ? "\"" : ",\"")
            .append(heading)
            .append('"');
    block_.append("\r\n");
}

void CsvWriter::field(QByteArrayView text)
{
    // A quote is ASCII, the same in list text and UTF-8.
    block_.append('"');
    // Each piece runs up to and including a quote, and a second quote follows it: 5" disk becomes
    // "5"" disk". When the quote is the last byte, from equals the size and the final piece is
    // empty.
    for (qsizetype from = 0;;) {
        const qsizetype q = text.indexOf('"', from);
        if (q < 0) {
            Utf8Text::appendFromList(text.sliced(from), block_);
            break;
        }
        Utf8Text::appendFromList(text.sliced(from, q + 1 - from), block_);
        block_.append('"');
        from = q + 1;
    }
    block_.append('"');
}

void CsvWriter::write(QByteArrayView program, std::span<const QByteArrayView> fields)
{
    field(program);
    // An entry with fewer than four fields gets empty ones, so every line has the header's six
    // columns.
    for (std::size_t i = 0; i < NamedFields; ++i) {
        block_.append(',');
        field(i < fields.size() ? fields[i] : QByteArrayView());
    }
    block_.append(',');
    // joinFurther appends, so the text of the entry before must go first.
    extra_.resize(0);
    if (fields.size() > NamedFields)
        ExchangeEntry::joinFurther(fields.subspan(NamedFields), extra_);
    field(extra_);
    block_.append(CrLf);
    flushIfFull();
}

void CsvWriter::finish()
{
    flush();
}

JsonWriter::JsonWriter(QIODevice& out, QString fileName) : EntryWriter(out, std::move(fileName))
{
    block_.append('[');
}

// Text from `from` up to i is still to be copied. It goes out in one piece when a byte needs an
// escape, or at the end.
void JsonWriter::string(QByteArrayView text)
{
    static constexpr char hex[] = "0123456789abcdef";
    block_.append('"');
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Eight bytes at a time past text that needs no escape: no control byte, no quote,
        // no backslash (bytes of 0x80 and above pass as they are).
        while (text.size() - i >= 8) {
            std::uint64_t x;
            std::memcpy(&x, text.data() + i, 8);
            constexpr std::uint64_t ones = 0x0101010101010101ULL;
            constexpr std::uint64_t highs = 0x8080808080808080ULL;
            // Not zero exactly when some byte of v is zero. XOR with a repeated character turns
            // each byte equal to it into zero, so the same test finds quotes and backslashes.
            const auto zeroBytes = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
            // 0x09 less 0x20 gives 0xE9, whose high bit marks it; 0xC3 gives 0xA3, but ~x clears
            // that bit, so bytes from 0x80 on pass. The test tells only that such a byte is there,
            // not where, so the code below looks at bytes singly.
            const std::uint64_t low = (x - ones * 0x20) & ~x & highs; // some byte below 0x20
            if (low | zeroBytes(x ^ (ones * '"')) | zeroBytes(x ^ (ones * '\\')))
                break;
            i += 8;
        }
        // The steps of eight can end exactly at the end of the text, where text[i] would be out of
        // range.
        if (i >= text.size())
            break;
        const uchar c = uchar(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        Utf8Text::appendFromList(text.sliced(from, i - from), block_);
        from = i + 1;
        switch (c) {
        case '"':
            block_.append("\\\"");
            break;
        case '\\':
            block_.append("\\\\");
            break;
        case '\n':
            block_.append("\\n");
            break;
        case '\r':
            block_.append("\\r");
            break;
        case '\t':
            block_.append("\\t");
            break;
        default: {
            const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            block_.append(escaped, sizeof escaped);
        }
        }
    }
    Utf8Text::appendFromList(text.sliced(from), block_);
    block_.append('"');
}

void JsonWriter::write(QByteArrayView program, std::span<const QByteArrayView> fields)
{
    static constexpr const char* keys[NamedFields] = {
        ",\"serial\":", ",\"company\":", ",\"os\":", ",\"version\":"};
    // The separator goes before an object, not after it, so no entry needs to know whether another
    // follows.
    block_.append(first_ ? "\n{\"program\":" : ",\n{\"program\":");
    first_ = false;
    string(program);
    for (std::size_t i = 0; i < NamedFields; ++i) {
        block_.append(keys[i]);
        string(i < fields.size() ? fields[i] : QByteArrayView());
    }
    block_.append(",\"extra\":[");
    for (std::size_t i = NamedFields; i < fields.size(); ++i) {
        if (i > NamedFields)
            block_.append(',');
        string(fields[i]);
    }
    block_.append("]}");
    flushIfFull();
}

void JsonWriter::finish()
{
    // Without entries the document is [] on one line; otherwise the bracket gets its own line.
    block_.append(first_ ? "]\n" : "\n]\n");
    flush();
}
