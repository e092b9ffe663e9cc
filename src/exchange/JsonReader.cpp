/*
 * Reads a JSON array of entries as a stream and hands each entry to the sink as soon as its object
 * closes, so this code holds one block of bytes and one entry at a time. DeviceBytes feeds the
 * device's blocks to the parser as an iterator, and EntryEvents turns the parser's callbacks into
 * an ExchangeEntry, keeping track of where it stands by depth. A wrong shape, bad JSON or refused
 * text is thrown as ExchangeError, a failed read as FileError, both straight through the parser.
 * The entries before a fault have already reached the sink by then.
 */
#include "exchange/EntryReader.h"

#include "exchange/ExchangeError.h"
#include "exchange/Utf8Text.h"
#include "format/FileError.h"

#include <QCoreApplication>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <iterator>
#include <string>

namespace {
// The most that one read takes, and so the pace of progress. With full reads a file of 1 MiB takes
// four of them, and a fifth that returns 0 marks the end.
constexpr qint64 BlockBytes = 256 * 1024;
// The order is a mapping: index 0 goes to the program and index k to fields[k - 1], so "serial"
// fills fields[0] and "version" fields[3]. Reordering the keys would send texts to the wrong
// fields.
constexpr std::array<std::string_view, 5> Keys = {"program", "serial", "company", "os", "version"};

// The device's bytes, read block by block, as the input iterator the JSON parser takes.
class DeviceBytes
{
public:
    // The first block is read here, so that current() is valid at once and an empty device is at
    // its end from the start; a failed read can therefore throw from the constructor. The device,
    // name and progress are kept by reference and must outlive this object.
    DeviceBytes(QIODevice& in, const QString& fileName, const Progress& progress)
        : in_(in), fileName_(fileName), progress_(progress), fileSize_(in.size()),
          block_(BlockBytes, Qt::Uninitialized)
    {
        fill();
    }
    // True only after a read of 0 bytes, because advance() refills the block as soon as its last
    // byte is used.
    bool atEnd() const { return pos_ == size_; }
    char current() const { return block_[pos_]; }
    // Must not be called at the end: with both counters at 0, pos_ would step past size_ and
    // atEnd() would turn false.
    void advance()
    {
        if (++pos_ == size_)
            fill();
    }

    // Copies point at the same DeviceBytes and share its position, so advancing one moves them
    // all. That is enough for the single pass of an input iterator.
    class Iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = char;
        using difference_type = std::ptrdiff_t;
        using pointer = const char*;
        using reference = char;

        Iterator() = default;
        explicit Iterator(DeviceBytes* bytes) : bytes_(bytes) {}
        char operator*() const { return bytes_->current(); }
        Iterator& operator++()
        {
            bytes_->advance();
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator old = *this;
            ++*this;
            return old;
        }
        // Compares only whether both have ended, which is what a loop up to the end needs. A
        // default-made iterator has no bytes, counts as ended and so serves as the end mark.
        bool operator==(const Iterator& o) const { return ended() == o.ended(); }
        bool operator!=(const Iterator& o) const { return !(*this == o); }

    private:
        bool ended() const { return !bytes_ || bytes_->atEnd(); }
        DeviceBytes* bytes_ = nullptr;
    };

private:
    void fill()
    {
        const qint64 n = in_.read(block_.data(), block_.size());
        // A failed read must not pass for the end of the input, or a device error would be
        // reported as JSON that breaks off.
        if (n < 0)
            throw FileError(fileName_,
                            QCoreApplication::translate("JsonReader", "Cannot read the file (%1)")
                                .arg(in_.errorString()));
        pos_ = 0;
        size_ = qsizetype(n);
        total_ += n;
        if (n > 0)
            progress_.step(total_, fileSize_);
    }

    QIODevice& in_;
    const QString& fileName_;
    const Progress& progress_;
    const qint64 fileSize_;
    // Keeps its full length throughout; size_ says how many of its bytes the last read filled.
    QByteArray block_;
    qsizetype pos_ = 0;
    qsizetype size_ = 0;
    qint64 total_ = 0;
};

// Follows the parser's events with a depth: the array at depth 1, an entry's keys at 2,
// the "extra" array at 3. Values under unknown keys are skipped whole.
class EntryEvents : public nlohmann::json_sax<nlohmann::json>
{
public:
    EntryEvents(const QString& fileName, const EntryReader::Sink& sink)
        : fileName_(fileName), sink_(sink)
    {
    }

    // Null counts as an empty text: it empties a named field, adds nothing as a lone "extra", but
    // still takes a place within the "extra" array.
    bool null() override { return scalar({}); }
    bool boolean(bool value) override { return scalar(value ? "true" : "false"); }
    bool number_integer(number_integer_t value) override { return scalar(std::to_string(value)); }
    bool number_unsigned(number_unsigned_t value) override { return scalar(std::to_string(value)); }
    // Takes the number as written in the file, so 1.10 stays "1.10" and is not rounded through a
    // double.
    bool number_float(number_float_t, const string_t& text) override { return scalar(text); }
    bool string(string_t& value) override { return scalar(value); }
    bool binary(binary_t&) override { return scalar({}); }

    bool start_object(std::size_t) override
    {
        // Checked before the skipping below, so that an object in place of a text is refused and
        // not lost. "extra" is not among Keys, so an object right under it is skipped like one
        // under an unknown key.
        if (skipDepth_ == 0 && (depth_ == 3 || (depth_ == 2 && knownKey())))
            wrongShape(
                QCoreApplication::translate("JsonReader", "\"%1\" holds an object, not a text")
                    .arg(QString::fromStdString(key_)));
        if (skipDepth_ > 0 || depth_ == 2)
            return enterSkipped();
        if (depth_ == 0)
            wrongShape(QCoreApplication::translate(
                "JsonReader", "the file holds an object where an array of entries "
                              "belongs"));
        // Only depth 1 gets here. The number rises as the entry opens, so a fault inside the first
        // entry already names entry 1.
        ++depth_;
        ++number_;
        entry_.reset();
        return true;
    }
    bool end_object() override
    {
        if (skipDepth_ > 0)
            return leaveSkipped();
        --depth_;
        entry_.place.unit = ExchangeError::Place::Unit::Entry;
        entry_.place.number = number_;
        entry_.settleLineBreaks();
        // The same entry_ is emptied and filled again for the next object.
        sink_(entry_);
        return true;
    }
    bool start_array(std::size_t) override
    {
        if (skipDepth_ > 0)
            return enterSkipped();
        if (depth_ == 0) {
            depth_ = 1;
            return true;
        }
        if (depth_ == 1)
            wrongShape(QCoreApplication::translate("JsonReader",
                                                   "an array stands where an entry belongs"));
        // Tested before knownKey(), since an array is the proper form of this key alone.
        if (depth_ == 2 && key_ == "extra") {
            depth_ = 3;
            inExtra_ = true;
            extraIndex_ = 0;
            return true;
        }
        if (depth_ == 3 || knownKey())
            wrongShape(
                QCoreApplication::translate("JsonReader", "\"%1\" holds an array, not a text")
                    .arg(QString::fromStdString(key_)));
        return enterSkipped();
    }
    bool end_array() override
    {
        if (skipDepth_ > 0)
            return leaveSkipped();
        // The array closed is either "extra", which leads back to the entry's keys, or the
        // outermost one, which completes the document.
        if (depth_ == 3) {
            depth_ = 2;
            inExtra_ = false;
        } else {
            depth_ = 0;
            done_ = true;
        }
        return true;
    }
    bool key(string_t& key) override
    {
        // Keys inside a skipped value are passed over, so key_ keeps naming the entry's own key.
        if (skipDepth_ == 0)
            key_ = key;
        return true;
    }
    // Throws instead of returning false. The place is the entry begun last, even if the fault lies
    // behind it, and stays empty before the first entry.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override
    {
        QString what = QString::fromStdString(e.what());
        // "[json.exception.parse_error.101] parse error at line 1, column 5: ..."
        if (const qsizetype close = what.indexOf(QLatin1String("] ")); close >= 0)
            what = what.mid(close + 2);
        ExchangeError::Place p;
        if (number_ > 0) {
            p.unit = ExchangeError::Place::Unit::Entry;
            p.number = number_;
        }
        throw ExchangeError(fileName_, p, what);
    }

    bool done() const { return done_; }

private:
    bool knownKey() const { return std::find(Keys.begin(), Keys.end(), key_) != Keys.end(); }
    // Counts nested openings so that the matching close ends the skip: for "x": {"a": [1]} the
    // depth goes 1, 2, 1, 0.
    bool enterSkipped()
    {
        ++skipDepth_;
        return true;
    }
    bool leaveSkipped()
    {
        --skipDepth_;
        return true;
    }

    [[noreturn]] void wrongShape(const QString& what)
    {
        ExchangeError::Place p;
        if (number_ > 0) {
            p.unit = ExchangeError::Place::Unit::Entry;
            p.number = number_;
        }
        throw ExchangeError(fileName_, p, what);
    }

    bool scalar(std::string_view text)
    {
        if (skipDepth_ > 0)
            return true;
        // At depth 0 the whole file is a single value; at depth 1 a bare value stands among the
        // entries.
        if (depth_ < 2)
            wrongShape(depth_ == 0 ? QCoreApplication::translate(
                                         "JsonReader", "the file holds no array of entries")
                                   : QCoreApplication::translate(
                                         "JsonReader", "a value stands where an entry belongs"));
        if (depth_ == 3) {
            ++extraIndex_;
            entry_.fields.emplace_back();
            // The name has only its inner quotes: set between quotes, it reads "extra" item "2"
            // for the second item.
            convert(text, entry_.fields.back(),
                    QStringLiteral("extra\" item \"%1").arg(extraIndex_));
            return true;
        }
        if (key_ == "extra") {
            // A lone text where the list of further fields belongs: one further field.
            if (!text.empty()) {
                entry_.fields.emplace_back();
                convert(text, entry_.fields.back(), QStringLiteral("extra"));
            }
            return true;
        }
        // An unknown key matches nothing and its value is dropped. A key given twice keeps its
        // last value, as convert() empties the target first.
        for (std::size_t k = 0; k < Keys.size(); ++k) {
            if (key_ == Keys[k]) {
                convert(text, k == 0 ? entry_.program : entry_.fields[k - 1],
                        QString::fromLatin1(Keys[k].data(), qsizetype(Keys[k].size())));
                break;
            }
        }
        return true;
    }

    void convert(std::string_view text, QByteArray& into, const QString& where)
    {
        into.resize(0);
        const Utf8Text::Refusal refusal =
            Utf8Text::appendToList(QByteArrayView(text.data(), qsizetype(text.size())), into);
        if (!refusal)
            return;
        ExchangeError::Place p;
        p.unit = ExchangeError::Place::Unit::Entry;
        p.number = number_;
        p.columnName = where;
        throw ExchangeError(fileName_, p, refusal.reason());
    }

    const QString& fileName_;
    const EntryReader::Sink& sink_;
    int depth_ = 0;
    int skipDepth_ = 0;
    bool inExtra_ = false;
    int extraIndex_ = 0;
    bool done_ = false;
    // Entries begun so far, counted from 1 for messages; 0 means that there is no entry to name
    // yet.
    qint64 number_ = 0;
    std::string key_;
    ExchangeEntry entry_;
};

} // namespace

namespace EntryReader {

void readJson(QIODevice& in, const QString& fileName, const Sink& sink, const Progress& progress)
{
    DeviceBytes bytes(in, fileName, progress);
    EntryEvents events(fileName, sink);
    // The result is not needed: each handler returns true or throws, and parse_error() throws as
    // well.
    nlohmann::json::sax_parse(DeviceBytes::Iterator(&bytes), DeviceBytes::Iterator(), &events);
    // Success is judged by the outermost array having closed.
    if (!events.done())
        throw ExchangeError(
            fileName, {},
            QCoreApplication::translate("JsonReader", "the file holds no array of entries"));
}

} // namespace EntryReader
