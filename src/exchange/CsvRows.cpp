#include "exchange/CsvRows.h"

#include "exchange/BatchQueue.h"
#include "exchange/ExchangeError.h"
#include "exchange/Utf8Text.h"
#include "format/FileError.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QStringDecoder>

#include <csv.h>

#include <exception>
#include <limits>
#include <optional>
#include <thread>
#include <utility>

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

QString cannotRead(const QIODevice& in)
{
    return QCoreApplication::translate("CsvReader", "Cannot read the file (%1)")
        .arg(in.errorString());
}
} // namespace

// libcsv's part of the reading, on a thread of its own.
struct CsvRows::Splitter
{
    // One block's fields, their bytes one after another, and the line ends between them.
    struct Block
    {
        enum class Stop { None, StrayQuote, Unclosed };
        // libcsv gives -1 for the line the file ends in.
        static constexpr int Field = std::numeric_limits<int>::min();
        struct Event
        {
            qsizetype end;  // of the field's bytes; a line end repeats the last
            int terminator; // a line end's character (-1 at the file's end), or Field
        };
        QByteArray bytes;
        std::vector<Event> events;
        qint64 total = 0;       // bytes of the file read once the block was split
        Stop stop = Stop::None; // the file's syntax breaks after these events
    };

    Splitter(QIODevice& device, const QString& name, const CsvDialect& d)
        : in(device), fileName(name), dialect(d)
    {
        if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL) != 0)
            throw FileError(
                fileName, QCoreApplication::translate("CsvReader", "Cannot start the CSV reader"));
        csv_set_space_func(&parser, noSpace);
        csv_set_delim(&parser, static_cast<unsigned char>(dialect.separator));
        thread = std::thread(&Splitter::split, this);
    }
    ~Splitter()
    {
        blocks.stop(); // the splitting side stops at its next block
        thread.join();
        csv_free(&parser);
    }
    Splitter(const Splitter&) = delete;
    Splitter& operator=(const Splitter&) = delete;

    // The next block in the file's order, the one before handed back for reuse; false at
    // the end. Throws what reading the file threw.
    bool advance()
    {
        if (current)
            spare.give(std::move(*current));
        current = blocks.take();
        at = 0;
        if (!current && error)
            std::rethrow_exception(error);
        return current.has_value();
    }

    static void onField(void* data, std::size_t length, void* self)
    {
        Block& b = static_cast<Splitter*>(self)->filling;
        if (data)
            b.bytes.append(static_cast<const char*>(data), qsizetype(length));
        b.events.push_back({b.bytes.size(), Block::Field});
    }
    static void onRecordEnd(int terminator, void* self)
    {
        Block& b = static_cast<Splitter*>(self)->filling;
        b.events.push_back({b.bytes.size(), terminator});
    }

    bool handOver()
    {
        filling.total = total;
        if (!blocks.give(std::move(filling)))
            return false;
        filling = spare.tryTake().value_or(Block{});
        filling.bytes.resize(0);
        filling.events.clear();
        filling.stop = Block::Stop::None;
        return true;
    }

    // The bytes of a block as libcsv is to read them: UTF-8 without a byte-order mark.
    QByteArrayView transcode(QByteArrayView raw)
    {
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

    void split()
    {
        try {
            QByteArray block(BlockBytes, Qt::Uninitialized);
            for (;;) {
                const qint64 n = in.read(block.data(), block.size());
                if (n < 0)
                    throw FileError(fileName, cannotRead(in));
                if (n == 0)
                    break;
                const QByteArrayView text = transcode(QByteArrayView(block.constData(), n));
                const std::size_t parsed = csv_parse(&parser, text.data(), std::size_t(text.size()),
                                                     onField, onRecordEnd, this);
                total += n;
                if (parsed != std::size_t(text.size())) {
                    filling.stop = Block::Stop::StrayQuote;
                    break;
                }
                if (!handOver())
                    return;
            }
            if (filling.stop == Block::Stop::None &&
                csv_fini(&parser, onField, onRecordEnd, this) != 0)
                filling.stop = Block::Stop::Unclosed;
            if (handOver())
                blocks.close();
        } catch (...) {
            error = std::current_exception(); // seen by advance() once the queue has stopped
            blocks.stop();
        }
    }

    QIODevice& in;
    const QString& fileName;
    const CsvDialect dialect;
    csv_parser parser{};
    bool first = true;
    qint64 total = 0; // bytes of the file read so far
    QByteArray utf8;  // a block as UTF-8, for the encodings that are not
    std::optional<QStringDecoder> utf16;
    qint64 decodedBreaks = 0; // line breaks in the UTF-16 text decoded so far
    Block filling;
    // Enough that the splitting goes on while the converting side hands entries on.
    BatchQueue<Block> blocks{4};
    BatchQueue<Block> spare{6};
    std::exception_ptr error;
    std::thread thread;

    // The converting side: the block being read and the next of its events.
    std::optional<Block> current;
    std::size_t at = 0;
    qsizetype from = 0; // where the next field's bytes start
};

CsvRows::CsvRows(QIODevice& in, const QString& fileName, const CsvDialect& dialect, bool checkUtf8)
    : splitter_(std::make_unique<Splitter>(in, fileName, dialect)), fileName_(fileName),
      utf8_(dialect.encoding == CsvDialect::Encoding::Utf8), checkUtf8_(checkUtf8 && utf8_)
{
}

CsvRows::~CsvRows() = default;

void CsvRows::carryOver()
{
    // The cells may point into the old carry: the new one is made whole before the swap.
    qsizetype size = 0;
    for (const QByteArrayView c : cells_)
        size += c.size();
    QByteArray carry;
    carry.reserve(size);
    std::vector<qsizetype> ends;
    ends.reserve(cells_.size());
    for (const QByteArrayView c : cells_) {
        carry.append(c);
        ends.push_back(carry.size());
    }
    carry_ = std::move(carry);
    qsizetype from = 0;
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        cells_[i] = QByteArrayView(carry_).sliced(from, ends[i] - from);
        from = ends[i];
    }
}

bool CsvRows::next()
{
    using Block = Splitter::Block;
    Splitter& s = *splitter_;
    cells_.clear();
    for (;;) {
        if (!s.current || s.at == s.current->events.size()) {
            if (s.current) {
                // The record that holds the stray quote began on the line reached.
                if (s.current->stop == Block::Stop::StrayQuote)
                    throw ExchangeError(fileName_, lineAt(next_),
                                        QCoreApplication::translate(
                                            "CsvReader", "a quote stands inside a field that is "
                                                         "not quoted, or after a quoted field's "
                                                         "closing quote"));
                if (s.current->stop == Block::Stop::Unclosed)
                    throw ExchangeError(
                        fileName_, lineAt(next_),
                        QCoreApplication::translate("CsvReader", "a quoted field is not closed"));
                if (!cells_.empty())
                    carryOver();
            }
            if (!s.advance())
                return false;
            s.from = 0;
            bytesRead_ = s.current->total;
            continue; // a block may hold no event
        }
        const Block& b = *s.current;
        const Block::Event e = b.events[s.at++];
        if (e.terminator == Block::Field) {
            const QByteArrayView cell = QByteArrayView(b.bytes).sliced(s.from, e.end - s.from);
            if (checkUtf8_ && !cell.isValidUtf8())
                throw ExchangeError(fileName_, lineAt(next_ + breaks_, int(cells_.size()) + 1),
                                    QCoreApplication::translate(
                                        "CsvReader", "the text is not valid UTF-8 (is the file in "
                                                     "another encoding?)"));
            breaks_ += Utf8Text::countLineBreaks(cell);
            cells_.push_back(cell);
            s.from = e.end;
            continue;
        }
        const int terminator = e.terminator;
        if (cells_.empty()) {
            // A line break outside any record: the LF of a CR LF, or a blank line.
            if (!(terminator == '\n' && lastTerminator_ == '\r'))
                ++next_;
            lastTerminator_ = terminator == '\r' ? '\r' : 0;
            continue;
        }
        line_ = next_;
        next_ += breaks_ + 1;
        breaks_ = 0;
        lastTerminator_ = terminator == '\r' ? '\r' : 0;
        return true;
    }
}
