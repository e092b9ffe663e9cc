#include "exchange/EntryReader.h"

#include "exchange/BatchQueue.h"
#include "exchange/ExchangeError.h"
#include "exchange/Utf8Text.h"
#include "format/FileError.h"

#include <QCoreApplication>
#include <QIODevice>

#include <csv.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {
constexpr qint64 BlockBytes = 256 * 1024;
constexpr int ProgramRole = 0;
constexpr int ExtraRole = 5;
constexpr int Skipped = -1;
constexpr std::array<QLatin1StringView, 6> Headings = {
    QLatin1StringView("Program"), QLatin1StringView("Serial"),  QLatin1StringView("Company"),
    QLatin1StringView("OS"),      QLatin1StringView("Version"), QLatin1StringView("Extra")};

qint64 countBreaks(const char* p, std::size_t n)
{
    return Utf8Text::countLineBreaks(QByteArrayView(p, qsizetype(n)));
}

class CsvParse
{
public:
    CsvParse(const QString& fileName, const EntryReader::Sink& sink)
        : fileName_(fileName), sink_(sink)
    {
    }

    // libcsv is C: nothing may be thrown through it, so an error waits here until it
    // returns, kept whole (the sink's own kinds of error included) to be thrown again.
    std::exception_ptr error;

    static void onField(void* data, std::size_t length, void* self)
    {
        static_cast<CsvParse*>(self)->field(static_cast<const char*>(data), length);
    }
    static void onRecordEnd(int terminator, void* self)
    {
        static_cast<CsvParse*>(self)->recordEnd(terminator);
    }
    qint64 line() const { return line_; }
    bool sawHeader() const { return !roles_.empty(); }

private:
    // Data fields are converted as libcsv hands them over, straight into the entry; only
    // the header's texts are kept until its line is complete.
    void field(const char* data, std::size_t length)
    {
        if (error)
            return;
        if (!data)
            length = 0;
        const qint64 breaksBefore = recordBreaks_;
        recordBreaks_ += countBreaks(data, length);
        const std::size_t index = count_++;
        if (roles_.empty()) {
            headerFields_.emplace_back(data ? data : "", length);
            headerBreaks_.push_back(breaksBefore);
            return;
        }
        if (index == 0)
            startEntry();
        if (index >= roles_.size()) {
            if (index == roles_.size())
                surplusBreaks_ = breaksBefore;
            return; // refused at the end of the line, once it is counted
        }
        const int role = roles_[index];
        if (role == Skipped)
            return;
        QByteArray& into = role == ProgramRole ? entry_.program
                           : role == ExtraRole ? extra_
                                               : entry_.fields[std::size_t(role - 1)];
        into.resize(0);
        const Utf8Text::Refusal refusal =
            Utf8Text::appendToList(QByteArrayView(data, qsizetype(length)), into);
        if (refusal)
            error = std::make_exception_ptr(ExchangeError(
                fileName_,
                place(index, breaksBefore + countBreaks(data, std::size_t(refusal.offset))),
                refusal.reason()));
    }

    void recordEnd(int terminator)
    {
        if (error)
            return;
        if (count_ == 0) {
            // A line break outside any record: the LF of a CR LF, or a blank line.
            if (!(terminator == '\n' && lastTerminator_ == '\r'))
                ++line_;
            lastTerminator_ = terminator == '\r' ? '\r' : 0;
            return;
        }
        try {
            if (roles_.empty())
                header();
            else
                entry();
        } catch (...) {
            error = std::current_exception(); // thrown again once libcsv has returned
        }
        line_ += recordBreaks_ + 1;
        lastTerminator_ = terminator == '\r' ? '\r' : 0;
        count_ = 0;
        recordBreaks_ = 0;
    }

    // Where a column of the current line is: breaks counts the line breaks in the record
    // before that place.
    ExchangeError::Place place(std::size_t column, qint64 breaks) const
    {
        ExchangeError::Place p;
        p.unit = ExchangeError::Place::Unit::Line;
        p.number = line_ + breaks;
        p.column = int(column) + 1;
        if (qsizetype(column) < headings_.size())
            p.columnName = headings_[column];
        return p;
    }

    void header()
    {
        std::array<bool, Headings.size()> seen{};
        for (std::size_t i = 0; i < headerFields_.size(); ++i) {
            const QString heading = QString::fromUtf8(headerFields_[i]).trimmed();
            headings_.append(heading);
            int role = Skipped;
            for (std::size_t r = 0; r < Headings.size(); ++r)
                if (heading.compare(Headings[r], Qt::CaseInsensitive) == 0)
                    role = int(r);
            if (role != Skipped) {
                if (seen[std::size_t(role)])
                    throw ExchangeError(
                        fileName_, place(i, headerBreaks_[i]),
                        QCoreApplication::translate("CsvReader", "the column %1 appears twice")
                            .arg(Headings[std::size_t(role)]));
                seen[std::size_t(role)] = true;
            }
            roles_.push_back(role);
        }
        if (!seen[ProgramRole]) {
            roles_.clear();
            ExchangeError::Place p;
            p.unit = ExchangeError::Place::Unit::Line;
            p.number = line_;
            throw ExchangeError(fileName_, p,
                                QCoreApplication::translate(
                                    "CsvReader", "the header names no Program column (the first "
                                                 "line must name the columns: Program, Serial, "
                                                 "Company, OS, Version, Extra)"));
        }
    }

    void startEntry()
    {
        entry_.program.resize(0);
        entry_.fields.resize(4);
        for (QByteArray& f : entry_.fields)
            f.resize(0);
        extra_.resize(0);
    }

    void entry()
    {
        if (count_ > roles_.size()) {
            ExchangeError::Place p = place(roles_.size(), surplusBreaks_);
            p.columnName.clear();
            throw ExchangeError(
                fileName_, p,
                QCoreApplication::translate("CsvReader", "the line has %1 fields, the header %2")
                    .arg(count_)
                    .arg(roles_.size()));
        }
        splitExtra();
        entry_.place.unit = ExchangeError::Place::Unit::Line;
        entry_.place.number = line_;
        entry_.settleLineBreaks();
        sink_(entry_);
    }

    // The fields after the fourth, one a line: CR LF between them, or LF in a text
    // without CR, as an editor may have left it.
    void splitExtra()
    {
        if (extra_.isEmpty())
            return;
        const QByteArrayView breakText =
            extra_.contains('\r') ? QByteArrayView("\r\n") : QByteArrayView("\n");
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = extra_.indexOf(breakText, from);
            entry_.fields.push_back(extra_.mid(from, at < 0 ? -1 : at - from));
            if (at < 0)
                break;
            from = at + breakText.size();
        }
    }

    const QString& fileName_;
    const EntryReader::Sink& sink_;
    std::vector<std::string> headerFields_;
    std::vector<qint64> headerBreaks_; // line breaks in the header before each field
    qint64 surplusBreaks_ = 0;         // ... and in a line before its first surplus field
    std::size_t count_ = 0;
    qint64 recordBreaks_ = 0;
    qint64 line_ = 1; // where the current record began
    int lastTerminator_ = 0;
    std::vector<int> roles_;
    QStringList headings_;
    ExchangeEntry entry_;
    QByteArray extra_;
};

int noSpace(unsigned char)
{
    return 0; // spaces belong to their field (RFC 4180)
}

// libcsv's part of the reading, on a thread of its own: the file is read a block at a
// time and split into fields and line ends, which the caller's thread then converts into
// entries (CsvParse). Splitting and converting each take about half of a large import.
class CsvSplitter
{
public:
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

    CsvSplitter(QIODevice& in, const QString& fileName) : in_(in), fileName_(fileName)
    {
        if (csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL) != 0)
            throw FileError(
                fileName, QCoreApplication::translate("CsvReader", "Cannot start the CSV reader"));
        csv_set_space_func(&parser_, noSpace);
        thread_ = std::thread(&CsvSplitter::split, this);
    }
    ~CsvSplitter()
    {
        blocks_.stop(); // the splitting side stops at its next block
        thread_.join();
        csv_free(&parser_);
    }
    CsvSplitter(const CsvSplitter&) = delete;
    CsvSplitter& operator=(const CsvSplitter&) = delete;

    // The next block in the file's order; nothing at the end. Throws what reading the
    // file threw. A block taken before may be handed back for reuse.
    std::optional<Block> next()
    {
        std::optional<Block> block = blocks_.take();
        if (!block && error_)
            std::rethrow_exception(error_);
        return block;
    }
    void giveBack(Block&& block) { spare_.give(std::move(block)); }

private:
    static void onField(void* data, std::size_t length, void* self)
    {
        Block& b = static_cast<CsvSplitter*>(self)->filling_;
        if (data)
            b.bytes.append(static_cast<const char*>(data), qsizetype(length));
        b.events.push_back({b.bytes.size(), Block::Field});
    }
    static void onRecordEnd(int terminator, void* self)
    {
        Block& b = static_cast<CsvSplitter*>(self)->filling_;
        b.events.push_back({b.bytes.size(), terminator});
    }

    bool handOver()
    {
        if (!blocks_.give(std::move(filling_)))
            return false;
        filling_ = spare_.tryTake().value_or(Block{});
        filling_.bytes.resize(0);
        filling_.events.clear();
        filling_.stop = Block::Stop::None;
        return true;
    }

    void split()
    {
        try {
            QByteArray block(BlockBytes, Qt::Uninitialized);
            qint64 total = 0;
            bool first = true;
            for (;;) {
                const qint64 n = in_.read(block.data(), block.size());
                if (n < 0)
                    throw FileError(fileName_, QCoreApplication::translate(
                                                   "CsvReader", "Cannot read the file (%1)")
                                                   .arg(in_.errorString()));
                if (n == 0)
                    break;
                const char* data = block.constData();
                std::size_t size = std::size_t(n);
                if (first && size >= 3 && QByteArrayView(data, 3) == "\xEF\xBB\xBF") {
                    data += 3;
                    size -= 3;
                }
                first = false;
                const std::size_t parsed =
                    csv_parse(&parser_, data, size, onField, onRecordEnd, this);
                total += n;
                filling_.total = total;
                if (parsed != size) {
                    filling_.stop = Block::Stop::StrayQuote;
                    break;
                }
                if (!handOver())
                    return;
            }
            if (filling_.stop == Block::Stop::None &&
                csv_fini(&parser_, onField, onRecordEnd, this) != 0)
                filling_.stop = Block::Stop::Unclosed;
            if (handOver())
                blocks_.close();
        } catch (...) {
            error_ = std::current_exception(); // seen by next() once the queue has stopped
            blocks_.stop();
        }
    }

    QIODevice& in_;
    const QString& fileName_;
    csv_parser parser_{};
    Block filling_;
    // Enough that the splitting goes on while the converting side hands entries on.
    BatchQueue<Block> blocks_{4};
    BatchQueue<Block> spare_{6};
    std::exception_ptr error_;
    std::thread thread_;
};

} // namespace

namespace EntryReader {

void readCsv(QIODevice& in, const QString& fileName, const Sink& sink, const Progress& progress)
{
    CsvParse parse(fileName, sink);
    const auto syntaxError = [&](qint64 line, const QString& what) {
        ExchangeError::Place p;
        p.unit = ExchangeError::Place::Unit::Line;
        p.number = line;
        throw ExchangeError(fileName, p, what);
    };
    CsvSplitter splitter(in, fileName);
    while (std::optional<CsvSplitter::Block> block = splitter.next()) {
        qsizetype from = 0;
        for (const CsvSplitter::Block::Event& e : block->events) {
            if (e.terminator == CsvSplitter::Block::Field)
                CsvParse::onField(block->bytes.data() + from, std::size_t(e.end - from), &parse);
            else
                CsvParse::onRecordEnd(e.terminator, &parse);
            from = e.end;
        }
        if (parse.error)
            std::rethrow_exception(parse.error);
        // The record that holds the stray quote began on the line the parse stands at.
        if (block->stop == CsvSplitter::Block::Stop::StrayQuote)
            syntaxError(parse.line(),
                        QCoreApplication::translate(
                            "CsvReader", "a quote stands inside a field that is not quoted, or "
                                         "after a quoted field's closing quote"));
        if (block->stop == CsvSplitter::Block::Stop::Unclosed)
            syntaxError(parse.line(),
                        QCoreApplication::translate("CsvReader", "a quoted field is not closed"));
        if (progress)
            progress(block->total);
        splitter.giveBack(std::move(*block));
    }
    if (!parse.sawHeader())
        syntaxError(1, QCoreApplication::translate(
                           "CsvReader", "the file is empty: its first line must name the columns "
                                        "(Program, Serial, Company, OS, Version, Extra)"));
}

} // namespace EntryReader
