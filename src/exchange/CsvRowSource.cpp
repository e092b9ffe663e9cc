/*
 * Reads a CSV file as rows of text cells, on demand. When its queue of finished rows is empty,
 * next() has another block read, converted to UTF-8 and fed to libcsv, whose callbacks gather
 * cells into rows. An error met inside the callbacks or by libcsv is stored, and next() throws it
 * only after the rows queued before it are handed out. Line numbers advance as records end, so
 * each row and error can be placed in the file.
 */
#include "exchange/CsvRowSource.h"

#include "exchange/ExchangeError.h"
#include "exchange/Utf8Text.h"
#include "format/FileError.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QStringDecoder>

#include <csv.h>

#include <deque>
#include <optional>

namespace {
constexpr qint64 BlockBytes = 256 * 1024;

int noSpace(unsigned char)
{
    return 0; // spaces belong to their field (RFC 4180)
}

ExchangeError::Place lineAt(qint64 line, int column = 0)
{
    ExchangeError::Place p;
    p.unit = ExchangeError::Place::Unit::Line;
    p.number = line;
    p.column = column;
    return p;
}
} // namespace

struct CsvRowSource::Parse
{
    struct Row
    {
        QStringList cells;
        qint64 line;
    };

    // Only referenced, so the device must outlive this object: later blocks are still read from
    // it.
    QIODevice& in;
    QString fileName;
    CsvDialect dialect;
    csv_parser parser{};
    bool finished = false;
    bool first = true;
    qint64 read = 0;
    qint64 current = 0;
    QByteArray block = QByteArray(BlockBytes, Qt::Uninitialized);
    QByteArray utf8; // the block as UTF-8, for the encodings that are not
    std::optional<QStringDecoder> utf16;
    qint64 decodedBreaks = 0; // line breaks in the UTF-16 text decoded so far

    std::deque<Row> ready;
    QStringList cells;
    qint64 recordBreaks = 0;
    qint64 line = 1; // where the current record began
    int lastTerminator = 0;
    // libcsv is C: nothing may be thrown through it, so an error waits here until it returns.
    std::optional<ExchangeError> error;

    Parse(QIODevice& device, QString name, const CsvDialect& d)
        : in(device), fileName(std::move(name)), dialect(d)
    {
        // CSV_REPALL_NL reports every line break outside quotes, blank lines too, which the line
        // count relies on. The strict flags make a stray quote stop csv_parse and an unclosed one
        // fail csv_fini.
        if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL) != 0)
            throw FileError(
                fileName, QCoreApplication::translate("CsvReader", "Cannot start the CSV reader"));
        // These settings must follow csv_init, which resets the parser to its defaults.
        csv_set_space_func(&parser, noSpace);
        csv_set_delim(&parser, static_cast<unsigned char>(dialect.separator));
    }
    ~Parse() { csv_free(&parser); }

    static void onField(void* data, std::size_t length, void* self)
    {
        static_cast<Parse*>(self)->field(static_cast<const char*>(data), data ? length : 0);
    }
    static void onRecordEnd(int terminator, void* self)
    {
        static_cast<Parse*>(self)->recordEnd(terminator);
    }

    void field(const char* data, std::size_t length)
    {
        // libcsv goes on calling back for the rest of the block, so the first error is kept and
        // later fields are dropped.
        if (error)
            return;
        const QByteArrayView bytes(data, qsizetype(length));
        const qint64 breaksBefore = recordBreaks;
        recordBreaks += Utf8Text::countLineBreaks(bytes);
        if (dialect.encoding != CsvDialect::Encoding::Utf8) {
            cells << QString::fromUtf8(bytes); // made UTF-8 by this reader
            return;
        }
        // Stateless, so that a sequence cut off at the field's end is an error instead of being
        // held back for more bytes.
        QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        cells << decode(bytes);
        if (decode.hasError())
            error = ExchangeError(
                fileName, lineAt(line + breaksBefore, int(cells.size())),
                QCoreApplication::translate("CsvReader",
                                            "the text is not valid UTF-8 (is the file in another "
                                            "encoding?)"));
    }

    void recordEnd(int terminator)
    {
        if (error)
            return;
        // In "a,b" CR LF, the CR ends the record and counts the line; the LF then finds no cells
        // and is not counted again. It resets lastTerminator, so another LF counts as a blank
        // line.
        if (cells.isEmpty()) {
            // A line break outside any record: the LF of a CR LF, or a blank line.
            if (!(terminator == '\n' && lastTerminator == '\r'))
                ++line;
            lastTerminator = terminator == '\r' ? '\r' : 0;
            return;
        }
        const qsizetype width = cells.size();
        ready.push_back({std::move(cells), line});
        // The list must be empty again, since an empty one means that no record has begun.
        cells = QStringList();
        cells.reserve(width); // rows are mostly as wide as the last
        line += recordBreaks + 1;
        recordBreaks = 0;
        lastTerminator = terminator == '\r' ? '\r' : 0;
    }

    // The bytes of a block as libcsv is to read them: UTF-8 without a byte-order mark.
    QByteArrayView transcode(QByteArrayView raw)
    {
        // The result points into raw or utf8, so it holds only until the next block.
        const bool atStart = std::exchange(first, false);
        switch (dialect.encoding) {
        case CsvDialect::Encoding::Utf8:
            return atStart && raw.startsWith("\xEF\xBB\xBF") ? raw.sliced(3) : raw;
        case CsvDialect::Encoding::Cp1252:
            utf8.resize(0);
            Utf8Text::appendFromList(raw, utf8);
            return utf8;
        case CsvDialect::Encoding::Utf16Le:
        case CsvDialect::Encoding::Utf16Be:
            break;
        }
        if (atStart) {
            // A byte-order mark tells the order, whatever was chosen.
            bool little = dialect.encoding == CsvDialect::Encoding::Utf16Le;
            if (raw.startsWith("\xFF\xFE") || raw.startsWith("\xFE\xFF")) {
                little = raw.startsWith("\xFF\xFE");
                raw = raw.sliced(2);
            }
            // One decoder serves the whole file, as a character may be split between two blocks
            // and its state joins the halves.
            utf16.emplace(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        }
        const QString text = (*utf16)(raw);
        if (utf16->hasError()) {
            const qsizetype bad = text.indexOf(QChar::ReplacementCharacter);
            const qint64 at = decodedBreaks + Utf8Text::countLineBreaks(
                                                  text.left(qMax<qsizetype>(bad, 0)).toUtf8());
            throw ExchangeError(
                fileName, lineAt(at + 1),
                QCoreApplication::translate("CsvReader",
                                            "the text is not valid UTF-16 (is the file in another "
                                            "encoding?)"));
        }
        utf8 = text.toUtf8();
        decodedBreaks += Utf8Text::countLineBreaks(utf8);
        return utf8;
    }

    void fill()
    {
        const qint64 n = in.read(block.data(), block.size());
        if (n < 0)
            throw FileError(fileName,
                            QCoreApplication::translate("CsvReader", "Cannot read the file (%1)")
                                .arg(in.errorString()));
        if (n == 0) {
            finished = true;
            // csv_fini also delivers a last record that has no line break after it.
            if (csv_fini(&parser, onField, onRecordEnd, this) != 0 && !error)
                error = ExchangeError(
                    fileName, lineAt(line),
                    QCoreApplication::translate("CsvReader", "a quoted field is not closed"));
            return;
        }
        read += n;
        const QByteArrayView text = transcode(QByteArrayView(block.constData(), qsizetype(n)));
        // libcsv keeps its state between calls, so a record may span blocks.
        const std::size_t parsed =
            csv_parse(&parser, text.data(), std::size_t(text.size()), onField, onRecordEnd, this);
        // The record that holds the stray quote began on the line the parse stands at.
        if (parsed != std::size_t(text.size()) && !error)
            error = ExchangeError(fileName, lineAt(line),
                                  QCoreApplication::translate(
                                      "CsvReader", "a quote stands inside a field that is not "
                                                   "quoted, or after a quoted field's closing "
                                                   "quote"));
        if (error)
            finished = true;
    }
};

CsvRowSource::CsvRowSource(QIODevice& in, QString fileName, const CsvDialect& dialect)
    : parse_(std::make_unique<Parse>(in, std::move(fileName), dialect))
{
}

CsvRowSource::~CsvRowSource() = default;

bool CsvRowSource::next(QStringList& cells)
{
    Parse& p = *parse_;
    // A block may complete no row, as within one long quoted field, hence a loop.
    while (p.ready.empty()) {
        // Tested before finished, which is set for an error too; otherwise damage would look like
        // the end of the file.
        if (p.error)
            throw *p.error;
        if (p.finished)
            return false;
        p.fill();
    }
    cells = std::move(p.ready.front().cells);
    p.current = p.ready.front().line;
    p.ready.pop_front();
    return true;
}

qint64 CsvRowSource::rowNumber() const
{
    return parse_->current;
}

qint64 CsvRowSource::bytesRead() const
{
    // Counts whole blocks as read from the file, so it can run ahead of the rows handed out.
    return parse_->read;
}
