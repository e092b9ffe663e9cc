/*
 * Builds entry records from separate fields or by splitting list text, and joins them again.
 * Splitting first finds the fields as views, then copies each into the record, cut to the limit,
 * so a record does not depend on the text it came from.
 */
#include "format/EntryRecord.h"

#include "format/ListFormat.h"

#include <algorithm>

EntryRecord::EntryRecord(QByteArray serial, QByteArray company, QByteArray os, QByteArray version,
                         QList<QByteArray> beyondFourth)
{
    fields_.reserve(4 + beyondFourth.size());
    fields_ << std::move(serial) << std::move(company) << std::move(os) << std::move(version);
    fields_.append(std::move(beyondFourth));
}

// "a~~b" gives "a", "" and "b"; an empty text gives one empty field. The views are valid only
// while the bytes behind fieldsText are.
void EntryRecord::splitInto(QByteArrayView fieldsText, std::vector<QByteArrayView>& fields)
{
    fields.clear();
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = fieldsText.indexOf(ListFormat::FieldSeparator, from);
        fields.push_back(fieldsText.sliced(from, (at < 0 ? fieldsText.size() : at) - from));
        if (at < 0)
            return;
        from = at + 1;
    }
}

EntryRecord EntryRecord::split(QByteArrayView fieldsText, qsizetype limit, bool* cut)
{
    if (cut)
        *cut = false;
    std::vector<QByteArrayView> views;
    splitInto(fieldsText, views);
    EntryRecord record;
    record.fields_.reserve(qsizetype(views.size()));
    for (QByteArrayView view : views) {
        if (view.size() > limit && cut)
            *cut = true;
        record.fields_.append(view.first(std::min(view.size(), limit)).toByteArray());
    }
    return record;
}

QByteArray EntryRecord::joined() const
{
    QByteArray out;
    appendTo(out);
    // Drops the separator in front. No fields and one empty field both join to an empty text.
    return out.isEmpty() ? out : out.sliced(1);
}

qsizetype EntryRecord::fieldHoldingSeparator() const
{
    for (qsizetype i = 0; i < fields_.size(); ++i) {
        const QByteArray& f = fields_[i];
        if (ListFormat::holdsSeparator(f))
            return i;
    }
    return -1;
}
