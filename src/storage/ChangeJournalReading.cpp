// Reading a journal back: its records found again after damage, a lost header made again,
// a sealed journal opened with its key, and what a journal holds summed up.
#include "storage/ChangeJournal.h"

#include "format/ListFormat.h"
#include "format/RegularFile.h"
#include "format/SealingKey.h"
#include "storage/JournalBytes.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>

using namespace JournalBytes;

namespace {
bool readHeader(QDataStream& s, ChangeJournal::Header& header)
{
    quint8 untitled = 0;
    qint64 baseSize = 0;
    quint8 lastByte = 0;
    QByteArray path;
    s >> untitled >> baseSize >> lastByte >> path;
    if (s.status() != QDataStream::Ok || baseSize < 0)
        return false;
    header.untitled = untitled != 0;
    header.baseSize = baseSize;
    header.baseLastByte = char(lastByte);
    header.listPath = QString::fromUtf8(path);
    return true;
}

bool readHeader(const QByteArray& payload, ChangeJournal::Header& header)
{
    QDataStream s(payload);
    return readHeader(s, header);
}

bool readSealedHeader(const QByteArray& payload, ChangeJournal::Contents& contents)
{
    QDataStream s(payload);
    QByteArray path;
    QByteArray keyMessage;
    QByteArray sealed;
    s >> path >> keyMessage >> sealed;
    if (s.status() != QDataStream::Ok || keyMessage.isEmpty())
        return false;
    if (!contents.readable) {
        contents.header.listPath = QString::fromUtf8(path);
        contents.header.keyMessage = keyMessage;
    }
    contents.sealedHeaders.push_back(sealed);
    return true;
}

bool openSealedHeader(const QByteArray& sealed, const SealingKey& key,
                      ChangeJournal::Header& header)
{
    const std::optional<QByteArray> inner = key.open(sealed, SealedHeaderBound);
    if (!inner)
        return false;
    QDataStream s(*inner);
    ChangeJournal::Header opened = header;
    QByteArray baseFile;
    if (!readHeader(s, opened))
        return false;
    s >> baseFile >> opened.baseHash;
    if (s.status() != QDataStream::Ok)
        return false;
    opened.baseFile = QString::fromUtf8(baseFile);
    // The clear path is the one shown before the key was known; the sealed one is the same.
    opened.listPath = header.listPath;
    header = opened;
    return true;
}

// The length of the record of the first format at pos, or -1 when none whole stands there.
qint64 v1FrameAt(const QByteArray& bytes, qint64 pos)
{
    if (bytes.size() - pos < FrameBytes + RecordHeadBytes)
        return -1;
    const quint32 length = getU32(bytes.constData() + pos);
    if (length < RecordHeadBytes || length > MostRecordBytes ||
        qint64(length) > bytes.size() - pos - FrameBytes)
        return -1;
    const char* body = bytes.constData() + pos + 4;
    if (getU32(body + length) != ChangeJournal::checksumOf(QByteArrayView(body, length)))
        return -1;
    return length;
}

// The length of the marked record at pos, or -1 when none whole stands there.
qint64 markedFrameAt(const QByteArray& bytes, qint64 pos)
{
    if (bytes.size() - pos < MarkedFrameBytes + RecordHeadBytes ||
        QByteArrayView(bytes).sliced(pos, Mark.size()) != QByteArrayView(Mark))
        return -1;
    const char* lengthAt = bytes.constData() + pos + Mark.size();
    const quint32 length = getU32(lengthAt);
    if (length < RecordHeadBytes || length > MostRecordBytes ||
        qint64(length) > bytes.size() - pos - MarkedFrameBytes)
        return -1;
    if (getU32(lengthAt + 4 + length) !=
        ChangeJournal::checksumOf(QByteArrayView(lengthAt, 4 + length)))
        return -1;
    return length;
}

ChangeJournal::Record recordOf(const char* body, qint64 length)
{
    ChangeJournal::Record record;
    record.kind = ChangeJournal::Kind(quint8(body[0]));
    record.msecsSinceEpoch = qint64(quint64(getU32(body + 1)) << 32 | getU32(body + 5));
    record.payload = QByteArray(body + RecordHeadBytes, length - RecordHeadBytes);
    return record;
}

bool knownChange(ChangeJournal::Kind kind)
{
    return kind >= ChangeJournal::Kind::Append && kind <= ChangeJournal::Kind::Base;
}

// No copy of the header could be read: the list is taken as untitled, named after its
// working copy, and as long as the first recorded append says (it began on the list's
// end byte) or else the working copy is.
void recoverHeader(const QString& workPath, ChangeJournal::Contents& contents)
{
    ChangeJournal::Header& header = contents.header;
    header.untitled = true;
    header.listPath = workPath.endsWith(QLatin1String(".rev"), Qt::CaseInsensitive)
                          ? workPath.chopped(4)
                          : workPath;
    header.baseSize = -1;
    for (const ChangeJournal::Record& record : contents.records) {
        if (record.kind != ChangeJournal::Kind::Append)
            continue;
        QDataStream in(record.payload);
        qint64 from = -1;
        in >> from;
        if (in.status() == QDataStream::Ok && from >= 3) {
            header.baseSize = from + 1;
            header.baseLastByte = ListFormat::EndByte;
        }
        break;
    }
    if (header.baseSize < 0) {
        QFile work(workPath);
        header.baseSize = 0;
        if (work.open(QIODevice::ReadOnly) && work.size() > 0) {
            header.baseSize = work.size();
            work.seek(work.size() - 1);
            work.getChar(&header.baseLastByte);
        }
    }
    contents.readable = true;
    contents.headerRecovered = true;
    contents.damaged = true;
    contents.headerEnd = StartBytes;
}

// Records of the first format follow each other with nothing between them: a reader
// stops at the first damage.
void readSequential(const QByteArray& bytes, ChangeJournal::Contents& contents)
{
    using Kind = ChangeJournal::Kind;
    qint64 pos = StartBytes;
    bool first = true;
    while (pos < bytes.size()) {
        const qint64 length = v1FrameAt(bytes, pos);
        if (length < 0) {
            contents.damaged = true;
            contents.lostAtEnd = 1;
            contents.problem =
                QCoreApplication::translate("ChangeJournal", "The record of changes is damaged");
            break;
        }
        ChangeJournal::Record record = recordOf(bytes.constData() + pos + 4, length);
        const qint64 end = pos + FrameBytes + length;
        if (first) {
            if (record.kind != Kind::Header || !readHeader(record.payload, contents.header)) {
                contents.foreign = true;
                contents.problem = QCoreApplication::translate(
                    "ChangeJournal", "The record of changes has no header");
                return;
            }
            contents.readable = true;
            contents.headerEnd = end;
            first = false;
        } else if (!knownChange(record.kind)) {
            contents.damaged = true;
            contents.lostAtEnd = 1;
            contents.problem = QCoreApplication::translate(
                "ChangeJournal", "The record of changes holds a change of an unknown kind");
            break;
        } else {
            record.end = end;
            contents.records.push_back(std::move(record));
        }
        pos = end;
        contents.soundBytes = pos;
    }
    if (first && !contents.foreign) {
        contents.damaged = true;
        contents.problem = QCoreApplication::translate(
            "ChangeJournal", "The record of changes ends before its header");
    }
}

// Records of the current format each begin with the mark: after damage the reader goes
// on at the next mark that starts a whole record with the right checksum, so that damage
// costs only the records it touches. Returns how many whole records were of a kind this
// version does not know.
int readMarked(const QByteArray& bytes, qint64 from, ChangeJournal::Contents& contents)
{
    using Kind = ChangeJournal::Kind;
    qint64 pos = from;
    qint64 damageFrom = -1;
    int lost = 0; // records lost in the damage before the next whole one
    int unknown = 0;
    bool secondHeaderDue = false;
    const auto endDamage = [&](qint64 to) {
        if (damageFrom < 0)
            return;
        contents.damaged = true;
        // Each mark in the damage may be a record's; a damage without one cost one at most.
        int marks = 0;
        for (qint64 at = bytes.indexOf(Mark, damageFrom); at >= 0 && at < to;
             at = bytes.indexOf(Mark, at + 1))
            ++marks;
        // Damage before or just after the first header may be only a header's copy.
        if (contents.readable || !contents.records.empty())
            lost += std::max(secondHeaderDue ? 0 : 1, marks - (secondHeaderDue ? 1 : 0));
        secondHeaderDue = false;
        damageFrom = -1;
    };
    while (pos < bytes.size()) {
        const qint64 length = markedFrameAt(bytes, pos);
        if (length < 0) {
            if (damageFrom < 0)
                damageFrom = pos;
            const qint64 next = bytes.indexOf(Mark, pos + 1);
            pos = next < 0 ? bytes.size() : next;
            continue;
        }
        endDamage(pos);
        ChangeJournal::Record record = recordOf(bytes.constData() + pos + 8, length);
        const qint64 end = pos + MarkedFrameBytes + length;
        if (record.kind == Kind::Header || record.kind == Kind::SealedHeader) {
            // The header comes twice, so that one damaged copy costs nothing.
            secondHeaderDue = !contents.readable && contents.records.empty();
            const bool sealed = record.kind == Kind::SealedHeader;
            if ((!contents.readable || sealed) &&
                (sealed ? readSealedHeader(record.payload, contents)
                        : readHeader(record.payload, contents.header))) {
                if (!contents.readable)
                    contents.headerEnd = end;
                contents.readable = true;
                contents.sealed = sealed;
            }
        } else if (!knownChange(record.kind)) {
            ++lost;
            ++unknown;
            contents.damaged = true;
        } else {
            secondHeaderDue = false;
            record.end = end;
            record.lostBefore = lost;
            lost = 0;
            contents.records.push_back(std::move(record));
        }
        pos = end;
        contents.soundBytes = end;
    }
    endDamage(bytes.size());
    contents.lostAtEnd = lost;
    if (contents.damaged)
        contents.problem =
            QCoreApplication::translate("ChangeJournal", "The record of changes is damaged");
    return unknown;
}
} // namespace

ChangeJournal::Contents ChangeJournal::read(const QString& path)
{
    Contents contents;
    QFile file(path);
    try {
        RegularFile::openForReading(file);
    } catch (const std::exception&) {
        // No journal holds nothing; one that is there but cannot be read is kept.
        contents.damaged = QFileInfo::exists(path);
        contents.problem =
            QCoreApplication::translate("ChangeJournal", "The record of changes cannot be read");
        return contents;
    }
    const QByteArray bytes = file.readAll();
    const bool magic = bytes.startsWith(Magic);
    const bool started = magic && bytes.size() >= StartBytes;
    const quint16 version = started ? quint16(quint8(bytes[4]) << 8 | quint8(bytes[5])) : 0;
    if (started && version == 1) {
        contents.version = 1;
        readSequential(bytes, contents);
        return contents;
    }
    // A start that is not this format's, damaged or a later version's, is passed over and
    // the records decide (see ChangeJournal.h): the records are found by their marks.
    const bool ours = started && version == FormatVersion;
    // Past a start cut short there is nothing to read.
    const qint64 recordsFrom = started ? StartBytes : magic ? bytes.size() : 0;
    const int unknownKinds = readMarked(bytes, recordsFrom, contents);
    if (!ours && (unknownKinds > 0 || (started && contents.soundBytes == 0))) {
        // A later version's records may mean other things: they are not replayed.
        Contents foreign;
        foreign.foreign = true;
        foreign.version = version;
        foreign.problem = QCoreApplication::translate(
            "ChangeJournal", "The record of changes was written by another version");
        return foreign;
    }
    if (!ours && !bytes.isEmpty()) {
        contents.damaged = true;
        contents.startDamaged = true;
        contents.problem =
            QCoreApplication::translate("ChangeJournal", "The record of changes is damaged");
    }
    // A sealed journal's key is in its header only: without one, nothing of it opens.
    if (!contents.readable && !contents.records.empty() && !path.endsWith(SealedSuffix))
        recoverHeader(path.chopped(int(QStringLiteral(".journal").size())), contents);
    if (!contents.readable) {
        contents.damaged = true;
        contents.problem = QCoreApplication::translate(
            "ChangeJournal", "The record of changes is damaged and none could be read");
    }
    return contents;
}

bool ChangeJournal::unseal(Contents& contents, const SealingKey& key)
{
    if (!contents.sealed)
        return true;
    bool opened = false;
    for (const QByteArray& sealed : contents.sealedHeaders)
        if (!opened)
            opened = openSealedHeader(sealed, key, contents.header);
    if (!opened)
        return false;
    std::vector<Record> kept;
    kept.reserve(contents.records.size());
    int lost = 0; // records that did not open since the last one kept
    for (Record& record : contents.records) {
        if (!sealedKind(record.kind)) {
            record.lostBefore += lost;
            lost = 0;
            kept.push_back(std::move(record));
            continue;
        }
        QByteArray bound(1, char(record.kind));
        const quint64 time = quint64(record.msecsSinceEpoch);
        putU32(bound, quint32(time >> 32));
        putU32(bound, quint32(time));
        const std::optional<QByteArray> plain = key.open(record.payload, bound);
        const quint32 length = plain && plain->size() >= 4 ? getU32(plain->constData()) : 0;
        if (!plain || plain->size() < 4 || qint64(length) > plain->size() - 4) {
            lost += record.lostBefore + 1;
            contents.damaged = true;
            continue;
        }
        record.payload = plain->sliced(4, length);
        record.extra = plain->sliced(4 + length);
        record.lostBefore += lost;
        lost = 0;
        kept.push_back(std::move(record));
    }
    contents.lostAtEnd += lost;
    contents.records = std::move(kept);
    if (contents.damaged && contents.problem.isEmpty())
        contents.problem =
            QCoreApplication::translate("ChangeJournal", "The record of changes is damaged");
    return true;
}

ChangeJournal::Summary ChangeJournal::summarize(const QString& path)
{
    const Contents contents = read(path);
    Summary summary;
    summary.readable = contents.readable;
    summary.foreign = contents.foreign;
    summary.sealed = contents.sealed;
    summary.damaged = contents.damaged;
    summary.problem = contents.problem;
    summary.listPath = contents.header.listPath;
    summary.untitled = contents.header.untitled;
    for (const Record& record : contents.records) {
        summary.lost += record.lostBefore;
        if (record.kind == Kind::Saved) {
            summary.unsavedChanges = 0;
            summary.lost = 0;
            summary.untitled = false;
            summary.listPath = QString::fromUtf8(record.payload);
        } else if (isChange(record.kind)) {
            ++summary.unsavedChanges;
            summary.lastChange = QDateTime::fromMSecsSinceEpoch(record.msecsSinceEpoch);
        }
    }
    summary.lost += contents.lostAtEnd;
    return summary;
}

bool ChangeJournal::holdsUnsavedWork(const QString& path)
{
    const Summary summary = summarize(path);
    return summary.foreign || summary.damaged || summary.unsavedChanges > 0;
}
