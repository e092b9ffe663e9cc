#include "entries/EntryTable.h"

#include "entries/NameOrder.h"

qsizetype EntryTable::store(QByteArrayView name)
{
    const qsizetype offset = names_.size();
    names_.append(name);
    keys_.resize(offset + name.size());
    char* key = keys_.data() + offset;
    for (qsizetype i = 0; i < name.size(); ++i)
        key[i] = NameOrder::fold(name[i]);
    return offset;
}

EntryId EntryTable::add(QByteArrayView name, qint64 tag)
{
    entries_.push_back(Entry{tag, store(name), name.size()});
    return static_cast<EntryId>(entries_.size() - 1);
}

void EntryTable::clear()
{
    entries_.clear();
    entries_.shrink_to_fit();
    names_.clear();
    names_.squeeze();
    keys_.clear();
    keys_.squeeze();
}

void EntryTable::reserve(std::size_t entries, qsizetype nameBytes)
{
    entries_.reserve(entries);
    names_.reserve(nameBytes);
    keys_.reserve(nameBytes);
}

void EntryTable::rename(EntryId id, QByteArrayView name)
{
    entries_[id].nameOffset = store(name);
    entries_[id].nameLength = name.size();
}
