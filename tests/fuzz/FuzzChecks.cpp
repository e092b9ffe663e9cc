/*
 * Feeds arbitrary bytes to the list, import, exchange and settings code and compares the outcome
 * with an independent reading or with a second round trip. Each check returns an empty string when
 * all held, otherwise a text naming the first mismatch. Inputs and outputs go to one scratch
 * folder under fixed names that are overwritten from call to call, so two checks must not run at
 * once in a process. A FileError is a valid answer where an exchange import or the first settings
 * load refuses its input; anywhere else guarded turns it into a failure.
 */
#include "FuzzChecks.h"

#include "entries/EntryHandOver.h"
#include "entries/NameOrder.h"
#include "exchange/ColumnMap.h"
#include "exchange/DocumentExchange.h"
#include "format/FileError.h"
#include "settings/SettingsFile.h"
#include "storage/EntryAppender.h"
#include "storage/ListBackups.h"
#include "storage/ListDocument.h"
#include "storage/ListImporter.h"
#include "storage/ListSaver.h"
#include "support/XlsxParts.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

// The settings' own INI reader, as SettingsFile builds it, for an independent look at the keys.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <algorithm>
#include <vector>

namespace {

// Name and fields are kept without their separators. "^A" has no fields, while "^A~" has one empty
// field, and the document must tell the two apart.
struct Entry
{
    QByteArray name;
    bool hasFields = false;
    QList<QByteArray> fields;
};

// The list as a plain reading of its bytes gives it, one byte at a time: the identifier,
// then names and fields up to the end byte or the end of the file. Bytes before the first
// name belong to no entry.
struct PlainList
{
    bool identifierRight = false;
    std::vector<Entry> entries;
    QByteArray body; // from the first name separator up to the end byte, not included
};

// The end byte counts as a separator because it also closes the name or field before it.
bool isSeparator(char c)
{
    return c == '^' || c == '~' || c == '\xA8';
}

// Works as the reference for the real scanner, so it must share no code with it. For
// "NRQ^A~x~^B\xA8" it gives A with the fields "x" and an empty one, then B without fields, and the
// body "^A~x~^B". Bytes after the end byte are ignored.
PlainList readPlainly(QByteArrayView bytes)
{
    PlainList list;
    list.identifierRight = bytes.size() >= 3 && bytes.first(3) == QByteArrayView("NRQ");
    // Input shorter than the identifier starts at its own end, so the loop does not run and
    // nothing is read out of bounds.
    qsizetype i = std::min<qsizetype>(3, bytes.size());
    qsizetype bodyStart = -1;
    Entry* current = nullptr;
    while (i < bytes.size() && bytes[i] != '\xA8') {
        const char separator = bytes[i];
        // Happens only before the first separator. After that, each turn leaves i on a separator
        // or at the end of the bytes.
        if (!isSeparator(separator)) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < bytes.size() && !isSeparator(bytes[end]))
            ++end;
        const QByteArray text = bytes.sliced(i + 1, end - i - 1).toByteArray();
        if (separator == '^') {
            if (bodyStart < 0)
                bodyStart = i;
            list.entries.push_back({text, false, {}});
            // Adding an entry may move the others in the vector, so the pointer is taken afresh
            // each time.
            current = &list.entries.back();
        } else if (current) {
            // Reached only once a name was seen; in "NRQ~x^A" the field "x" is dropped.
            current->hasFields = true;
            current->fields << text;
        }
        // Stops on the next separator without consuming it, as that one tells what kind of text
        // follows.
        i = end;
    }
    // Stays empty when there was no name at all, even if stray fields were found.
    if (bodyStart >= 0)
        list.body = bytes.sliced(bodyStart, i - bodyStart).toByteArray();
    return list;
}

// The form a saved list must have. It is not always the input again: bytes before the first name
// and after the end byte are gone, and an end byte is written even if the input had none.
QByteArray listBytes(const std::vector<Entry>& entries)
{
    QByteArray out = "NRQ";
    for (const Entry& e : entries) {
        out += '^' + e.name;
        for (const QByteArray& field : e.fields)
            out += '~' + field;
    }
    return out + '\xA8';
}

// Both statics are made at the first call and the folder is removed when the program ends. The
// path ends in a slash so that file names can be appended directly.
const QString& scratch()
{
    static QTemporaryDir dir;
    static const QString path = dir.path() + '/';
    return path;
}

// A scratch file that can't be written says nothing about the code under test, so the program
// stops here and no mismatch is reported. The file is closed on return, which flushes its bytes
// before the caller opens the path.
QString write(const QString& name, QByteArrayView bytes)
{
    const QString path = scratch() + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), bytes.size()) != bytes.size())
        qFatal("fuzz check: cannot write its scratch file");
    return path;
}

// The fields of the entry as the window shows them: read from the working copy at its
// first-field offset up to the next name or the end.
QList<QByteArray> shownFields(ListDocument& doc, EntryId id)
{
    // A tag of 0 marks an entry without fields, so there is no place in the working copy to read
    // from.
    const qint64 tag = doc.entries().tag(id);
    if (tag == 0)
        return {};
    bool cut = false;
    // The limit is far above what a check is expected to hold. Should the reading still be cut
    // short, the extra "<cut>" field makes the comparison fail where shortened fields might have
    // passed.
    QList<QByteArray> fields = doc.work().ReadFields(tag, 1 << 30, &cut);
    if (cut)
        fields << "<cut>";
    return fields;
}

// Whether the document's rows, in their order, are the expected entries.
QString compareRows(ListDocument& doc, const std::vector<Entry>& expected, const char* when)
{
    // The counts are compared first, as the loop below uses the same index for both lists.
    const std::vector<EntryId>& rows = doc.entryList().rows();
    if (rows.size() != expected.size())
        return QStringLiteral("%1: %2 rows, expected %3")
            .arg(when)
            .arg(rows.size())
            .arg(expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Entry& e = expected[i];
        if (doc.entries().name(rows[i]) != e.name)
            return QStringLiteral("%1: row %2 has another name").arg(when).arg(i);
        // Compared apart from the fields themselves, so a tag set for an entry without fields is
        // noticed as well as one missing.
        if ((doc.entries().tag(rows[i]) != 0) != e.hasFields)
            return QStringLiteral("%1: row %2 has fields wrongly").arg(when).arg(i);
        if (shownFields(doc, rows[i]) != e.fields)
            return QStringLiteral("%1: row %2 shows other fields").arg(when).arg(i);
    }
    return {};
}

// Takes a copy, so the caller keeps the original order. The sort is stable: entries whose names
// compare equal stay in the order they had, and the document's own sort is held to the same.
std::vector<Entry> sorted(std::vector<Entry> entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return NameOrder::compare(a.name, b.name) < 0;
    });
    return entries;
}

// Sorts, saves and opens the saved list again; both must hold the entries in name order.
QString sortSaveReopen(ListDocument& doc, const std::vector<Entry>& entries)
{
    // Computed from the plain reading and not from the document, so a fault in sortByName can't
    // hide in the expectation.
    const std::vector<Entry> inOrder = sorted(entries);
    doc.entryList().sortByName(true);
    if (QString failure = compareRows(doc, inOrder, "sorted"); !failure.isEmpty())
        return failure;
    const QString saved = scratch() + QStringLiteral("saved.nrq");
    ListSaver(doc).Save(saved);
    // The bytes on disk are checked before the list is opened again. Otherwise a fault in saving
    // that opening happens to undo would go unseen.
    QFile file(saved);
    if (!file.open(QIODevice::ReadOnly) || file.readAll() != listBytes(inOrder))
        return QStringLiteral("the saved list is not the sorted entries");

    // A second document has nothing but the saved file to go by, so the first one's memory can't
    // help it.
    ListDocument again(scratch());
    if (!again.OpenList(saved))
        return QStringLiteral("the saved list has a wrong identifier");
    again.Scan();
    return compareRows(again, inOrder, "reopened");
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fuzz check: cannot read its scratch file");
    return file.readAll();
}

// Imports the input into a list of one entry, exports all rows, imports that export into an empty
// list and exports again. The two exports must be equal byte for byte. The content taken from the
// input itself is not judged, since arbitrary bytes have no expected reading here.
QString exchangeRoundTrip(QByteArrayView bytes, EntryWriter::Format format, const QString& ext)
{
    // The line break inside the first field is there on purpose: each format has to carry it
    // through a round trip.
    const QByteArray base = "NRQ^Base~serial\r\nline~Co~OS~1\xA8";
    ListDocument doc(scratch());
    if (!doc.OpenList(write(QStringLiteral("base.nrq"), base)))
        return QStringLiteral("the base list was refused");
    doc.Scan();
    const QString input = write(QStringLiteral("import.") + ext, bytes);
    try {
        DocumentExchange::importEntries(doc, input, format);
    } catch (const FileError&) {
        // A refusal must come before any change. Both the bytes of the working copy and the rows
        // are compared, as either could be altered without the other.
        if (doc.work().bytes() != base)
            return ext + QStringLiteral(": a refused import changed the working copy");
        return compareRows(doc, readPlainly(base).entries, "refused import");
    }
    // Includes the base entry, so the export holds at least one row even if the input brought
    // none. The list it is imported into starts empty, so the number added must equal this one.
    const qsizetype rows = qsizetype(doc.entryList().rows().size());
    const QString first = scratch() + QStringLiteral("first.") + ext;
    DocumentExchange::exportRows(doc, first, format);

    ListDocument copy(scratch());
    copy.NewList();
    const DocumentExchange::ImportResult result =
        DocumentExchange::importEntries(copy, first, format);
    if (result.added != rows)
        return ext + QStringLiteral(": the export gave %1 entries back, expected %2")
                         .arg(result.added)
                         .arg(rows);
    const QString second = scratch() + QStringLiteral("second.") + ext;
    DocumentExchange::exportRows(copy, second, format);
    if (readAll(second) != readAll(first))
        return ext + QStringLiteral(": exporting the imported export gave other bytes");
    return {};
}

// The entries of the document in their rows' order, as JSON, which keeps every byte.
QByteArray asJson(ListDocument& doc, const QString& name)
{
    const QString path = scratch() + name;
    DocumentExchange::exportRows(doc, path, EntryWriter::Format::Json);
    return readAll(path);
}

// Reports a FileError that a check did not expect as a failure with its reason. Exceptions of
// other types pass through to the caller.
template <typename Check> QString guarded(Check check)
{
    try {
        return check();
    } catch (const FileError& e) {
        return QStringLiteral("unexpected error: ") + e.reason();
    }
}

} // namespace

QString FuzzChecks::openList(QByteArrayView bytes)
{
    return guarded([&]() -> QString {
        const PlainList plain = readPlainly(bytes);
        ListDocument doc(scratch());
        // OpenList returns whether the identifier was right. That must agree with the plain
        // reading for good and bad input alike, and a refused list is not scanned.
        if (doc.OpenList(write(QStringLiteral("list.nrq"), bytes)) != plain.identifierRight)
            return QStringLiteral("the identifier was judged wrongly");
        if (!plain.identifierRight)
            return {};
        doc.Scan();
        if (QString failure = compareRows(doc, plain.entries, "opened"); !failure.isEmpty())
            return failure;
        return sortSaveReopen(doc, plain.entries);
    });
}

QString FuzzChecks::importList(QByteArrayView bytes)
{
    return guarded([&]() -> QString {
        const PlainList plain = readPlainly(bytes);
        const QByteArray base = "NRQ^Base~serial\r\nline~Co~OS~1\xA8";
        // Holds what the document should contain and grows along with it: the base entry, then the
        // imported ones, then the one added by hand.
        std::vector<Entry> entries = readPlainly(base).entries;
        ListDocument doc(scratch());
        if (!doc.OpenList(write(QStringLiteral("base.nrq"), base)))
            return QStringLiteral("the base list was refused");
        doc.Scan();
        const ListImporter::Result result =
            ListImporter(doc).Import(write(QStringLiteral("import.nrq"), bytes));
        if (result.identifierRight != plain.identifierRight)
            return QStringLiteral("the identifier was judged wrongly");
        if (!plain.identifierRight)
            return compareRows(doc, entries, "refused import");
        // Repeated and empty names count too: a body of "^A^A^" adds three entries.
        if (result.added != qint64(plain.entries.size()))
            return QStringLiteral("the import counted %1 names, expected %2")
                .arg(result.added)
                .arg(plain.entries.size());
        // The import goes in front of the single end byte. For a body of "^X~1" the base loses its
        // last byte, gains "^X~1" and gets the end byte back. Bytes before the import's first name
        // must not be taken over.
        if (doc.work().bytes() != base.chopped(1) + plain.body + '\xA8')
            return QStringLiteral("the working copy does not end in the imported bytes");
        entries.insert(entries.end(), plain.entries.begin(), plain.entries.end());
        if (QString failure = compareRows(doc, entries, "imported"); !failure.isEmpty())
            return failure;

        // An entry added afterwards goes after the imported ones.
        EntryHandOver added;
        added.EntryProgram = "Added";
        added.EntrySerial = "s";
        added.EntryCompany = "c";
        added.EntryOS = "o";
        added.EntryVersion = "v";
        EntryAppender(doc).AddEntry(added);
        // The expected fields stand in the order serial, company, OS, version. Finding this entry
        // last shows that the import left the document's end position right for a later append.
        entries.push_back({"Added", true, {"s", "c", "o", "v"}});
        if (QString failure = compareRows(doc, entries, "added"); !failure.isEmpty())
            return failure;
        return sortSaveReopen(doc, entries);
    });
}

QString FuzzChecks::importExchange(QByteArrayView bytes)
{
    // The same bytes are tried as both formats. JSON is reached only if CSV showed no mismatch.
    return guarded([&]() -> QString {
        if (QString failure =
                exchangeRoundTrip(bytes, EntryWriter::Format::Csv, QStringLiteral("csv"));
            !failure.isEmpty())
            return failure;
        return exchangeRoundTrip(bytes, EntryWriter::Format::Json, QStringLiteral("json"));
    });
}

namespace {
// The file imported into an open list: refused as a whole, the list left as it was, or
// taken; then exported in the format, imported into a new list, exported and imported
// again, the two imports holding the same entries.
QString importAndRoundTrip(EntryWriter::Format format, const QString& word, const QByteArray& file)
{
    const QByteArray base = "NRQ^Base~serial\r\nline~Co~OS~1\xA8";
    ListDocument doc(scratch());
    if (!doc.OpenList(write(QStringLiteral("base.nrq"), base)))
        return QStringLiteral("the base list was refused");
    doc.Scan();
    const QString input = write(QStringLiteral("import.") + word, file);
    try {
        // Garbled::Accept is given here and again in roundTrip, so the later imports follow the
        // same rule as the first.
        DocumentExchange::importEntries(doc, input, format, {}, DocumentExchange::Garbled::Accept);
    } catch (const FileError&) {
        if (doc.work().bytes() != base)
            return word + QStringLiteral(": a refused import changed the working copy");
        return compareRows(doc, readPlainly(base).entries, "refused import");
    }
    // Exports a list and returns a new one made from that export. It comes back through a pointer,
    // so it can be handed on without copying or moving a ListDocument.
    const auto roundTrip = [&](ListDocument& from, const QString& name) {
        const QString path = scratch() + name;
        DocumentExchange::exportRows(from, path, format);
        auto to = std::make_unique<ListDocument>(scratch());
        to->NewList();
        DocumentExchange::importEntries(*to, path, format, {}, DocumentExchange::Garbled::Accept);
        return to;
    };
    const auto first = roundTrip(doc, QStringLiteral("first.") + word);
    // Only the number of entries is compared with the input's document. From here on the content
    // must be stable: first and second hold what one and two round trips gave.
    if (first->entryList().rows().size() != doc.entryList().rows().size())
        return word + QStringLiteral(": the export gave %1 entries back, expected %2")
                          .arg(first->entryList().rows().size())
                          .arg(doc.entryList().rows().size());
    const auto second = roundTrip(*first, QStringLiteral("second.") + word);
    // Compared through JSON and not by the exported files, so the check is about the entries and
    // not about how the container was written.
    if (asJson(*second, QStringLiteral("second.json")) !=
        asJson(*first, QStringLiteral("first.json")))
        return word + QStringLiteral(": exporting the imported export gave other entries");
    return {};
}
} // namespace

QString FuzzChecks::importXlsx(QByteArrayView bytes)
{
    return guarded([&]() -> QString {
        // One input can fill two parts of the workbook. Bytes up to the first NUL become the sheet
        // and those after it the shared strings: "A", NUL, "B" gives the sheet "A" and the strings
        // "B". Without a NUL everything goes to the sheet and no strings part is added.
        const qsizetype nul = bytes.indexOf('\0');
        // The other parts come from a ready-made workbook, so the input reaches the sheet's reader
        // and is not turned away for a missing frame.
        XlsxParts::Parts parts = XlsxParts::workbook({});
        for (auto& part : parts)
            if (part.first.endsWith(QLatin1String("first.xml")))
                part.second = (nul < 0 ? bytes : bytes.first(nul)).toByteArray();
        if (nul >= 0)
            parts.append(
                {QStringLiteral("xl/sharedStrings.xml"), bytes.sliced(nul + 1).toByteArray()});
        return importAndRoundTrip(EntryWriter::Format::Xlsx, QStringLiteral("xlsx"),
                                  XlsxParts::zipOf(parts));
    });
}

QString FuzzChecks::importOds(QByteArrayView bytes)
{
    return guarded([&]() -> QString {
        // OpenDocument wants mimetype as the first entry of the package, so it stays ahead of
        // content.xml.
        const XlsxParts::Parts parts{
            {QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
            {QStringLiteral("content.xml"), bytes.toByteArray()}};
        return importAndRoundTrip(EntryWriter::Format::Ods, QStringLiteral("ods"),
                                  XlsxParts::zipOf(parts));
    });
}

QString FuzzChecks::importKeePassXml(QByteArrayView bytes)
{
    return guarded([&]() -> QString {
        // This format has no container, so the input is the whole file as it stands.
        return importAndRoundTrip(EntryWriter::Format::KeePassXml, QStringLiteral("xml"),
                                  bytes.toByteArray());
    });
}

namespace {
// What an INI line carries back as it was: no line break or NUL, no blank at either end.
bool fitsOnOneLine(const QString& value)
{
    // Decides which values must survive a write. The others may be changed or dropped, so the
    // callers report a difference only when this returns true.
    for (QChar c : value)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0))
            return false;
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    // The empty case is decided first because front and back need at least one character.
    return value.isEmpty() || (!blank(value.front()) && !blank(value.back()));
}

// The keys of a section and their values, as an INI reading of its own finds them.
QList<std::pair<QString, QString>> keysOf(const QString& path, const char* section)
{
    CSimpleIniA ini;
    ini.SetUnicode(true);
    const QByteArray bytes = readAll(path);
    QList<std::pair<QString, QString>> out;
    // Text the reader can't load counts as having no keys, so the callers' loops have nothing to
    // compare.
    if (ini.LoadData(bytes.constData(), size_t(bytes.size())) < 0)
        return out;
    CSimpleIniA::TNamesDepend keys;
    ini.GetAllKeys(section, keys);
    // GetAllKeys gives the names in its own order; this puts them back in the order of the file.
    keys.sort(CSimpleIniA::Entry::LoadOrder());
    for (const auto& key : keys) {
        // A name that is no UTF-8 text is no list's or map's: the program never asks for it.
        if (QString::fromUtf8(key.pItem).toUtf8() != QByteArray(key.pItem))
            continue;
        // The value as its bytes stand: a byte-order mark that starts it is part of it.
        QStringDecoder exactly(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        out.append({QString::fromUtf8(key.pItem), exactly(ini.GetValue(section, key.pItem, ""))});
    }
    return out;
}

// The settings the window reads besides the recent paths: in range as read, kept by every
// write, and the column maps and list columns read and written back as they stand.
QString otherSettings(SettingsFile& file, const StoredSettings& first, const StoredSettings& now)
{
    // The file may hold any number, but what load returns must be in range: 0 to 86400 seconds,
    // which is a day, and below 0 to 10080 minutes, which is a week. For the backup count -1 is
    // the lowest value allowed.
    if (first.clearClipboardSeconds < 0 || first.clearClipboardSeconds > 24 * 60 * 60)
        return QStringLiteral("the clipboard's seconds were taken out of range");
    if (first.lockAfterMinutes < 0 || first.lockAfterMinutes > 7 * 24 * 60)
        return QStringLiteral("the minutes before a lock were taken out of range");
    if (first.backupCount < -1)
        return QStringLiteral("a negative backup count was taken");
    // One value was loaded before the recent paths were saved and the other after, so a difference
    // means that save touched settings it was not given.
    if (now.clearClipboardSeconds != first.clearClipboardSeconds ||
        now.lockAfterMinutes != first.lockAfterMinutes || now.backupFolder != first.backupFolder ||
        now.backupCount != first.backupCount)
        return QStringLiteral("writing the recent paths changed another setting");
    BackupSettings backups;
    backups.folder = first.backupFolder;
    // Whatever text the file gave as backup folder, a list must still get a folder to put its
    // backups in.
    if (ListBackups::folderFor(scratch() + QStringLiteral("list.nrq"), backups).isEmpty())
        return QStringLiteral("the backup folder gave no folder for a list");

    for (const auto& [key, value] : keysOf(file.path(), "ColumnMaps")) {
        // A stored map is taken whole or not at all, and what is taken reads back alike.
        if (const auto map = ColumnMap::fromWords(value)) {
            // Written out and parsed again, the map must be equal to itself. The stored text need
            // not match, as toWords may word it differently.
            const auto again = ColumnMap::fromWords(map->toWords());
            if (!again || *again != *map)
                return QStringLiteral("a stored column map did not read back alike");
        }
    }
    // Taken before anything is written below, so it can serve as the expectation both for reading
    // now and for reading back after setListColumns.
    const auto listColumns = keysOf(file.path(), "ListColumns");
    for (const auto& [key, value] : listColumns)
        if (file.listColumns(key) != value)
            return QStringLiteral("a list column setting read otherwise: %1").arg(key);

    // Written through the settings: each comes back, and nothing else changes.
    const QStringList headings{QStringLiteral("Program"), QStringLiteral("Key")};
    // Uses the first stored value even though it was not made as a column map, so odd text from
    // the input also passes through the writer. The fixed words serve when the section is empty.
    const QString words =
        listColumns.isEmpty() ? QStringLiteral("program,serial") : listColumns.front().second;
    file.setColumnMapWords(headings, words);
    if (file.columnMapWords(headings) != words && fitsOnOneLine(words))
        return QStringLiteral("a column map written did not come back");
    file.setListColumns(listColumns);
    for (const auto& [key, value] : listColumns)
        if (file.listColumns(key) != value && fitsOnOneLine(value))
            return QStringLiteral("a list column setting written did not come back: %1").arg(key);
    const QString dialog = QStringLiteral("ColumnMap");
    // A stored size may be missing, which is fine. If one is returned, both sides must lie between
    // 1 and 10000, whatever the file said.
    if (const auto size = file.dialogSize(dialog))
        if (size->first < 1 || size->second < 1 || size->first > 10000 || size->second > 10000)
            return QStringLiteral("a dialog size was taken out of range");
    file.setDialogSize(dialog, 640, 480);
    if (file.dialogSize(dialog) != std::pair(640, 480))
        return QStringLiteral("a dialog size written did not come back");
    // Loaded after the column map, list columns and dialog size were written, to show that none of
    // these writes disturbed the other settings.
    const StoredSettings last = file.load();
    if (last.lastFile != now.lastFile || last.history != now.history ||
        last.clearClipboardSeconds != now.clearClipboardSeconds ||
        last.lockAfterMinutes != now.lockAfterMinutes || last.backupFolder != now.backupFolder ||
        last.backupCount != now.backupCount)
        return QStringLiteral("writing the columns changed another setting");
    return {};
}
} // namespace

QString FuzzChecks::settingsFile(QByteArrayView bytes)
{
    return guarded([&]() -> QString {
        SettingsFile file(write(QStringLiteral("Numira.ini"), bytes));
        StoredSettings first;
        try {
            first = file.load();
        } catch (const FileError&) {
            return {}; // refused as a whole: the caller shows it and keeps the defaults
        }
        // Writes back just what was loaded. Every later comparison rests on this: a change seen in
        // second was made by the writer, not by new values.
        file.save(first.lastFile, first.history);
        const StoredSettings second = file.load();
        if (second.reggedFileTypes != first.reggedFileTypes)
            return QStringLiteral("the registration flag changed on writing");
        // What the writer keeps comes back exactly; the rest is dropped, never changed.
        if (second.lastFile != first.lastFile && !second.lastFile.isEmpty())
            return QStringLiteral("the last file came back changed");
        // Filters the first history down to the items that survived, in their first order. With a,
        // b, c before, getting back a, c is fine, but c, a or an item that was not there before is
        // reported.
        QStringList kept;
        for (const QString& item : first.history)
            if (second.history.contains(item))
                kept << item;
        if (second.history != kept)
            return QStringLiteral("the history came back changed or in another order");
        // The first save may drop what can't be stored. A second save of the result must drop
        // nothing more, so what is loaded next has to equal what was loaded before.
        file.save(second.lastFile, second.history);
        const StoredSettings third = file.load();
        if (third.lastFile != second.lastFile || third.history != second.history ||
            third.reggedFileTypes != second.reggedFileTypes)
            return QStringLiteral("writing the settings again changed them");
        // Passes the settings from before any save and from after both, so a change made by either
        // one is noticed.
        return otherSettings(file, first, third);
    });
}
