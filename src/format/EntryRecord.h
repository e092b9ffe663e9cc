#pragma once

#include "format/ListFormat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <cstring>

#include <limits>
#include <vector>

// An entry's fields as raw bytes of the list's code page, in file order: serial, company,
// OS, version and any further fields, each a field of its own. An entry read from a list
// may have fewer than four fields or none at all; the program's own writers give four.
// This is the one place where fields are joined with and split at the field separator.
class EntryRecord
{
public:
    EntryRecord() = default; // no fields at all
    EntryRecord(QByteArray serial, QByteArray company, QByteArray os, QByteArray version,
                QList<QByteArray> beyondFourth = {});

    // A record of exactly these fields, however many.
    static EntryRecord fromFields(QList<QByteArray> fields)
    {
        EntryRecord record;
        record.fields_ = std::move(fields);
        return record;
    }

    // The fields of an entry as they stand in a list: the bytes from its first field's
    // first byte up to, not including, the separator that ends the entry. Every field
    // separator starts a new field, so the result always has at least one field. Each
    // field is cut to at most `limit` bytes; `cut` tells whether any was.
    static EntryRecord split(QByteArrayView fieldsText,
                             qsizetype limit = std::numeric_limits<qsizetype>::max(),
                             bool* cut = nullptr);
    // The same split as views into fieldsText, for readers that only pass fields on.
    static void splitInto(QByteArrayView fieldsText, std::vector<QByteArrayView>& fields);

    // Appends each field preceded by a field separator: the entry's bytes after its name.
    void appendTo(QByteArray& out) const { appendFields(fields_, out); }
    // The same for fields held elsewhere.
    // The block grows once and the bytes are copied: appends a field at a time cost more
    // than the copying at a million entries.
    template <typename Fields> static void appendFields(const Fields& fields, QByteArray& out)
    {
        qsizetype size = 0;
        for (const auto& field : fields)
            size += 1 + qsizetype(field.size());
        if (size == 0)
            return;
        const qsizetype start = out.size();
        out.resize(start + size);
        char* to = out.data() + start;
        for (const auto& field : fields) {
            *to++ = ListFormat::FieldSeparator;
            if (const auto n = std::size_t(field.size()); n > 0) {
                std::memcpy(to, field.data(), n);
                to += n;
            }
        }
    }

    const QList<QByteArray>& fields() const { return fields_; }
    qsizetype fieldCount() const { return fields_.size(); }
    // Field i counted from 0; empty when the entry has no such field.
    QByteArray field(qsizetype i) const { return fields_.value(i); }
    QByteArray serial() const { return field(0); }
    QByteArray company() const { return field(1); }
    QByteArray os() const { return field(2); }
    QByteArray version() const { return field(3); }
    // The fields from the fifth on.
    QList<QByteArray> beyondFourth() const
    {
        return fields_.size() > 4 ? fields_.mid(4) : QList<QByteArray>();
    }

    // The fields joined by field separators, without one in front: "s~c~o~v".
    QByteArray joined() const;

    // Index of the first field holding a name separator, field separator or end byte, or
    // -1. Written out, such a field would split, or end the list there, when read again.
    qsizetype fieldHoldingSeparator() const;

    bool operator==(const EntryRecord&) const = default;

private:
    QList<QByteArray> fields_;
};
