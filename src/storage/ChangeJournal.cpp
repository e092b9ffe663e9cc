#include "storage/ChangeJournal.h"

#include "format/RegularFile.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFileInfo>

#include <zlib.h>

#include <cstring>

#include <unistd.h>

namespace {
const QByteArray Magic = QByteArrayLiteral("NRQJ");
constexpr qint64 StartBytes = 6;      // magic and version
constexpr qint64 FrameBytes = 4 + 4;  // length before, checksum after
constexpr qint64 RecordHeadBytes = 9; // kind and time
// A record longer than this is taken for damage rather than read into memory.
constexpr quint32 MostRecordBytes = 1u << 30;

void putU32(QByteArray& out, quint32 v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(b, 4);
}

quint32 getU32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) << 24 | quint32(u[1]) << 16 | quint32(u[2]) << 8 | quint32(u[3]);
}

QByteArray frame(ChangeJournal::Kind kind, const QByteArray& payload)
{
    QByteArray body;
    body.reserve(RecordHeadBytes + payload.size());
    body.append(char(kind));
    const quint64 now = quint64(QDateTime::currentMSecsSinceEpoch());
    putU32(body, quint32(now >> 32));
    putU32(body, quint32(now));
    body.append(payload);
    QByteArray out;
    out.reserve(body.size() + FrameBytes);
    putU32(out, quint32(body.size()));
    out.append(body);
    putU32(out, ChangeJournal::checksumOf(body));
    return out;
}

QByteArray headerPayload(const ChangeJournal::Header& header)
{
    QByteArray payload;
    QDataStream s(&payload, QIODevice::WriteOnly);
    s << quint8(header.untitled ? 1 : 0) << qint64(header.baseSize)
      << quint8(quint8(header.baseLastByte)) << header.listPath.toUtf8();
    return payload;
}

bool readHeader(const QByteArray& payload, ChangeJournal::Header& header)
{
    QDataStream s(payload);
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

} // namespace

ChangeJournal::~ChangeJournal()
{
    close();
}

QString ChangeJournal::pathFor(const QString& workPath)
{
    return workPath + QStringLiteral(".journal");
}

quint32 ChangeJournal::checksumOf(QByteArrayView bytes)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    while (!bytes.isEmpty()) {
        const qsizetype n = std::min<qsizetype>(bytes.size(), 1 << 30);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), uInt(n));
        bytes = bytes.sliced(n);
    }
    return quint32(crc);
}

bool ChangeJournal::isChange(Kind kind)
{
    return kind != Kind::Header && kind != Kind::Sort && kind != Kind::ColumnSort &&
           kind != Kind::Saved;
}

void ChangeJournal::fail(const QString& reason) noexcept
{
    if (failed_)
        return;
    failed_ = true;
    error_ = reason;
}

bool ChangeJournal::writeAll(const QByteArray& bytes) noexcept
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = file_->write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            fail(QCoreApplication::translate("ChangeJournal", "Cannot record the change (%1)")
                     .arg(file_->errorString()));
            return false;
        }
        done += n;
    }
    return true;
}

void ChangeJournal::start(const QString& path, const Header& header) noexcept
{
    close();
    path_ = path;
    failed_ = false;
    error_.clear();
    try {
        file_ = std::make_unique<QFile>(path);
        if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            fail(QCoreApplication::translate("ChangeJournal",
                                             "Cannot make the record of changes (%1)")
                     .arg(file_->errorString()));
            file_.reset();
            return;
        }
        // The record of changes holds the same keys as the list.
        if (!file_->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            fail(QCoreApplication::translate("ChangeJournal",
                                             "Cannot protect the record of changes (%1)")
                     .arg(file_->errorString()));
            return;
        }
        QByteArray start = Magic;
        start.append(char(FormatVersion >> 8));
        start.append(char(FormatVersion & 0xFF));
        start.append(frame(Kind::Header, headerPayload(header)));
        if (writeAll(start)) {
            syncPending_ = true;
            sync();
        }
    } catch (const std::exception&) {
        fail(QCoreApplication::translate("ChangeJournal", "Cannot make the record of changes"));
    }
}

void ChangeJournal::resume(const QString& path, qint64 soundBytes) noexcept
{
    close();
    path_ = path;
    failed_ = false;
    error_.clear();
    try {
        file_ = std::make_unique<QFile>(path);
        if (!file_->open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
            fail(QCoreApplication::translate("ChangeJournal",
                                             "Cannot open the record of changes (%1)")
                     .arg(file_->errorString()));
            file_.reset();
            return;
        }
        if (file_->size() != soundBytes && !file_->resize(soundBytes)) {
            fail(
                QCoreApplication::translate(
                    "ChangeJournal", "Cannot cut off the damaged end of the record of changes (%1)")
                    .arg(file_->errorString()));
            return;
        }
        if (!file_->seek(soundBytes))
            fail(QCoreApplication::translate("ChangeJournal",
                                             "Cannot open the record of changes (%1)")
                     .arg(file_->errorString()));
    } catch (const std::exception&) {
        fail(QCoreApplication::translate("ChangeJournal", "Cannot open the record of changes"));
    }
}

void ChangeJournal::add(Kind kind, const QByteArray& payload) noexcept
{
    if (!file_ || failed_)
        return;
    try {
        if (writeAll(frame(kind, payload)))
            syncPending_ = true;
    } catch (const std::exception&) {
        fail(QCoreApplication::translate("ChangeJournal", "Cannot record the change"));
    }
}

void ChangeJournal::sync() noexcept
{
    if (!file_ || !syncPending_)
        return;
    syncPending_ = false;
    if (::fdatasync(file_->handle()) != 0 && !failed_)
        fail(QCoreApplication::translate("ChangeJournal",
                                         "Cannot put the record of changes on the disk (%1)")
                 .arg(QString::fromLocal8Bit(std::strerror(errno))));
}

void ChangeJournal::close() noexcept
{
    if (!file_)
        return;
    sync();
    file_->close();
    file_.reset();
}

void ChangeJournal::remove() noexcept
{
    close();
    if (!path_.isEmpty())
        QFile::remove(path_);
}

ChangeJournal::Contents ChangeJournal::read(const QString& path)
{
    Contents contents;
    QFile file(path);
    try {
        RegularFile::openForReading(file);
    } catch (const std::exception&) {
        contents.problem =
            QCoreApplication::translate("ChangeJournal", "The record of changes cannot be read");
        return contents;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() < StartBytes) {
        contents.problem = QCoreApplication::translate(
            "ChangeJournal", "The record of changes ends before its header");
        return contents;
    }
    const quint16 version = quint16(quint8(bytes[4]) << 8 | quint8(bytes[5]));
    if (!bytes.startsWith(Magic) || version != FormatVersion) {
        contents.foreign = true;
        contents.problem = QCoreApplication::translate(
            "ChangeJournal", "The record of changes was written by another version");
        return contents;
    }
    qint64 pos = StartBytes;
    bool first = true;
    while (pos < bytes.size()) {
        if (bytes.size() - pos < FrameBytes + RecordHeadBytes) {
            contents.damaged = true;
            contents.problem =
                QCoreApplication::translate("ChangeJournal", "The record of changes is cut short");
            break;
        }
        const quint32 length = getU32(bytes.constData() + pos);
        if (length < RecordHeadBytes || length > MostRecordBytes ||
            qint64(length) > bytes.size() - pos - FrameBytes) {
            contents.damaged = true;
            contents.problem =
                QCoreApplication::translate("ChangeJournal", "The record of changes is cut short");
            break;
        }
        const char* body = bytes.constData() + pos + 4;
        if (getU32(body + length) != checksumOf(QByteArrayView(body, length))) {
            contents.damaged = true;
            contents.problem =
                QCoreApplication::translate("ChangeJournal", "The record of changes is damaged");
            break;
        }
        Record record;
        record.kind = Kind(quint8(body[0]));
        record.msecsSinceEpoch = qint64(quint64(getU32(body + 1)) << 32 | getU32(body + 5));
        record.payload = QByteArray(body + RecordHeadBytes, length - RecordHeadBytes);
        if (first) {
            if (record.kind != Kind::Header || !readHeader(record.payload, contents.header)) {
                contents.foreign = true;
                contents.problem = QCoreApplication::translate(
                    "ChangeJournal", "The record of changes has no header");
                return contents;
            }
            contents.readable = true;
            contents.headerEnd = pos + FrameBytes + length;
            first = false;
        } else if (record.kind < Kind::Append || record.kind > Kind::ColumnSort) {
            contents.damaged = true;
            contents.problem = QCoreApplication::translate(
                "ChangeJournal", "The record of changes holds a change of an unknown kind");
            break;
        } else {
            record.end = pos + FrameBytes + length;
            contents.records.push_back(std::move(record));
        }
        pos += FrameBytes + length;
        contents.soundBytes = pos;
    }
    if (first && !contents.foreign)
        contents.problem = QCoreApplication::translate(
            "ChangeJournal", "The record of changes ends before its header");
    return contents;
}

ChangeJournal::Summary ChangeJournal::summarize(const QString& path)
{
    const Contents contents = read(path);
    Summary summary;
    summary.readable = contents.readable;
    summary.foreign = contents.foreign;
    summary.damaged = contents.damaged;
    summary.problem = contents.problem;
    summary.listPath = contents.header.listPath;
    summary.untitled = contents.header.untitled;
    for (const Record& record : contents.records) {
        if (record.kind == Kind::Saved) {
            summary.unsavedChanges = 0;
            summary.untitled = false;
            summary.listPath = QString::fromUtf8(record.payload);
        } else if (isChange(record.kind)) {
            ++summary.unsavedChanges;
            summary.lastChange = QDateTime::fromMSecsSinceEpoch(record.msecsSinceEpoch);
        }
    }
    return summary;
}

bool ChangeJournal::holdsUnsavedWork(const QString& path)
{
    const Summary summary = summarize(path);
    return summary.foreign || summary.unsavedChanges > 0;
}
