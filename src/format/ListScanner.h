#pragma once

#include "format/ListFormat.h"

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>

// What a scan of a list reports. A handler derives from this and hides the events it
// wants; the others cost nothing. Every offset counts from the first byte fed.
struct ListScanEvents
{
    // The first three bytes, or fewer when the list ends sooner; always reported once,
    // before any other event.
    void identifier(QByteArrayView /*bytes*/) {}
    // Bytes after the identifier and before the first separator; they belong to no entry.
    void bytesBeforeFirstName(qint64 /*offset*/, qint64 /*length*/) {}
    // A field separator before any name: offset is that of the field's first byte.
    void fieldBeforeFirstName(qint64 /*offset*/) {}
    // A complete name; offset is that of its first byte, one past its name separator.
    // The view is valid only during the call.
    void name(QByteArrayView /*name*/, qint64 /*offset*/) {}
    // A field of the last name: offset is that of its first byte, one past its field
    // separator; index counts the entry's fields from 0 (serial, company, OS, version...).
    void field(qint64 /*offset*/, qint64 /*index*/) {}
    // The end byte. Nothing after it belongs to the list.
    void endByte(qint64 /*offset*/) {}
    // The list ended at size without an end byte; its last name or field is complete.
    void missingEndByte(qint64 /*size*/) {}
    // Bytes fed after the end byte.
    void bytesAfterEnd(qint64 /*offset*/, qint64 /*length*/) {}
};

// Reads a list file pushed to it block by block, from its first byte on, in blocks of
// any size, and reports what it meets to a handler (see ListScanEvents). A name split
// across blocks is reported once, whole. Call finish() after the last block: it reports
// a name that runs to the end and a missing end byte. After the end byte, feed() only
// counts the bytes; callers that need nothing more stop reading once ended() is true.
// The scanner never fails: a damaged list is reported through the events, the reading
// being the one every part of the program follows (a separator ends a text wherever it
// stands; the first end byte ends the list).
template <typename Handler> class ListScanner
{
public:
    explicit ListScanner(Handler& handler) : handler_(handler) {}

    void feed(QByteArrayView block)
    {
        const char* const begin = block.data();
        const char* const end = begin + block.size();
        const qint64 base = fed_;
        fed_ += block.size();
        if (state_ == State::Ended) {
            trailing_ += block.size();
            return;
        }
        const char* p = begin;
        if (state_ == State::Identifier) {
            const qsizetype take = std::min<qsizetype>(block.size(), ListFormat::Identifier.size() -
                                                                         identifier_.size());
            identifier_.append(p, take);
            p += take;
            if (identifier_.size() < ListFormat::Identifier.size())
                return;
            handler_.identifier(identifier_);
            state_ = State::BeforeFirstName;
        }
        const char* text = p; // where the current name began in this block
        for (;;) {
            const char* const separator = ListFormat::findSeparator(p, end);
            if (separator == end)
                break;
            const qint64 at = base + (separator - begin);
            if (state_ == State::Name) {
                QByteArrayView name(text, separator - text);
                if (!nameStart_.isEmpty()) {
                    nameStart_.append(name);
                    name = nameStart_;
                }
                handler_.name(name, nameOffset_);
                nameStart_.clear();
            } else if (state_ == State::BeforeFirstName) {
                reportBytesBeforeFirstName(at);
            }
            if (*separator == ListFormat::NameSeparator) {
                state_ = State::Name;
                text = separator + 1;
                nameOffset_ = at + 1;
                fieldIndex_ = 0;
                if (firstName_ < 0)
                    firstName_ = at;
            } else if (*separator == ListFormat::FieldSeparator) {
                if (firstName_ < 0)
                    handler_.fieldBeforeFirstName(at + 1);
                else
                    handler_.field(at + 1, fieldIndex_++);
                state_ = State::Field;
            } else {
                state_ = State::Ended;
                endOffset_ = at;
                trailing_ = end - separator - 1;
                handler_.endByte(at);
                return;
            }
            p = separator + 1;
        }
        if (state_ == State::Name)
            nameStart_.append(text, end - text);
    }

    void finish()
    {
        switch (state_) {
        case State::Identifier:
            handler_.identifier(identifier_);
            break;
        case State::BeforeFirstName:
            reportBytesBeforeFirstName(fed_);
            break;
        case State::Name:
            handler_.name(nameStart_, nameOffset_);
            nameStart_.clear();
            break;
        case State::Field:
        case State::Ended:
            break;
        }
        if (state_ == State::Ended) {
            if (trailing_ > 0)
                handler_.bytesAfterEnd(endOffset_ + 1, trailing_);
        } else {
            handler_.missingEndByte(fed_);
        }
    }

    bool ended() const { return state_ == State::Ended; }
    // Offset of the first name separator, or -1 while none has been met.
    qint64 firstNameSeparator() const { return firstName_; }
    // Offset of the end byte, or -1 while none has been met.
    qint64 endByteOffset() const { return endOffset_; }

private:
    enum class State { Identifier, BeforeFirstName, Name, Field, Ended };

    // Called once, when the first separator (or the end) ends the bytes after the identifier.
    void reportBytesBeforeFirstName(qint64 upTo)
    {
        const qint64 from = ListFormat::Identifier.size();
        if (upTo > from)
            handler_.bytesBeforeFirstName(from, upTo - from);
    }

    Handler& handler_;
    State state_ = State::Identifier;
    QByteArray identifier_;
    QByteArray nameStart_; // a name's bytes from earlier blocks
    qint64 fed_ = 0;
    qint64 nameOffset_ = 0;
    qint64 fieldIndex_ = 0;
    qint64 firstName_ = -1;
    qint64 endOffset_ = -1;
    qint64 trailing_ = 0;
};
