/*
 * Writes the journal of an open list, one whole record at a time. start() lays down the file's
 * start and header, or resume() goes on after the sound part of an existing file; from then on
 * add() frames each payload, seals it if there is a key, and hands it to the unbuffered file.
 * sync() asks the disk to keep what was written, and close() syncs first. The first failure is
 * kept in failed_ and error_, and add() then writes nothing until start() or resume() clears it.
 */
#include "storage/ChangeJournal.h"

#include "format/SealingKey.h"
#include "storage/JournalBytes.h"

#include <QCoreApplication>
#include <QDataStream>

#include <zlib.h>

#include <cstring>

#include <unistd.h>

using namespace JournalBytes;

namespace {
// What a sealed record seals: its payload's length, the payload, and what rides with it.
QByteArray sealedPart(const QByteArray& payload, QByteArrayView extra)
{
    // The length lets unseal() split the two again: a payload of 3 bytes with 5 of extra makes 12
    // bytes, of which 4 to 6 are the payload and the rest the extra.
    QByteArray plain;
    plain.reserve(4 + payload.size() + extra.size());
    putU32(plain, quint32(payload.size()));
    plain.append(payload);
    plain.append(extra);
    return plain;
}

// Builds the bytes of one record, which v1FrameAt() or markedFrameAt() must find whole when
// reading. Without a key, extra is dropped; a sealed header comes here with its payload already
// sealed, so it is passed no key.
QByteArray frame(ChangeJournal::Kind kind, const QByteArray& payload, quint16 version,
                 const SealingKey* key = nullptr, QByteArrayView extra = {})
{
    QByteArray body;
    body.reserve(RecordHeadBytes + payload.size() + extra.size() + SealingKey::Overhead + 4);
    body.append(char(kind));
    const quint64 now = quint64(QDateTime::currentMSecsSinceEpoch());
    // The high half of the time goes first, as recordOf() joins them; unseal() rebuilds these same
    // bytes to open the record.
    putU32(body, quint32(now >> 32));
    putU32(body, quint32(now));
    // Bound to its kind and time, so that neither can be changed unseen.
    if (key && sealedKind(kind))
        body.append(key->seal(sealedPart(payload, extra), QByteArrayView(body)));
    else
        body.append(payload);
    QByteArray out;
    out.reserve(body.size() + MarkedFrameBytes);
    // In the first format the sum covers the body alone; in the marked one it covers the length
    // too, but not the mark.
    if (version == 1) {
        putU32(out, quint32(body.size()));
        out.append(body);
        putU32(out, ChangeJournal::checksumOf(body));
        return out;
    }
    out.append(Mark);
    putU32(out, quint32(body.size()));
    out.append(body);
    putU32(out, ChangeJournal::checksumOf(QByteArrayView(out).sliced(Mark.size())));
    return out;
}

QByteArray headerPayload(const ChangeJournal::Header& header)
{
    // The order and integer widths here must match readHeader().
    QByteArray payload;
    QDataStream s(&payload, QIODevice::WriteOnly);
    s << quint8(header.untitled ? 1 : 0) << qint64(header.baseSize)
      << quint8(quint8(header.baseLastByte)) << header.listPath.toUtf8();
    return payload;
}

// A sealed header: the list's path and the locked key in clear, the rest sealed.
QByteArray sealedHeaderPayload(const ChangeJournal::Header& header, const SealingKey& key)
{
    QByteArray inner = headerPayload(header);
    {
        // Append makes these two follow the fields already in inner; without it the stream would
        // start at the front.
        QDataStream s(&inner, QIODevice::WriteOnly | QIODevice::Append);
        s << header.baseFile.toUtf8() << header.baseHash;
    }
    QByteArray payload;
    QDataStream s(&payload, QIODevice::WriteOnly);
    // keyMessage must not be empty, or readSealedHeader() refuses the copy.
    s << header.listPath.toUtf8() << header.keyMessage << key.seal(inner, SealedHeaderBound);
    return payload;
}
} // namespace

ChangeJournal::~ChangeJournal()
{
    close();
}

QString ChangeJournal::pathFor(const QString& workPath)
{
    // read() chops this same ending off to find the working copy when it has to make a header
    // again.
    return workPath + QStringLiteral(".journal");
}

quint32 ChangeJournal::checksumOf(QByteArrayView bytes)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    while (!bytes.isEmpty()) {
        // zlib takes a 32-bit length, so long input goes in pieces: 2.5 GiB is summed as 1, 1 and
        // 0.5 GiB.
        const qsizetype n = std::min<qsizetype>(bytes.size(), 1 << 30);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), uInt(n));
        bytes = bytes.sliced(n);
    }
    return quint32(crc);
}

bool ChangeJournal::isChange(Kind kind)
{
    return kind != Kind::Header && kind != Kind::Sort && kind != Kind::ColumnSort &&
           kind != Kind::Saved && kind != Kind::Base && kind != Kind::SealedHeader;
}

void ChangeJournal::fail(const QString& reason) noexcept
{
    // The first reason stays, as later failures may only follow from it.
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
        // A write may take only part of the bytes, and the loop goes on with the rest; zero counts
        // as failure, so it cannot spin forever.
        if (n <= 0) {
            fail(QCoreApplication::translate("ChangeJournal", "Cannot record the change (%1)")
                     .arg(file_->errorString()));
            return false;
        }
        done += n;
    }
    return true;
}

void ChangeJournal::start(const QString& path, const Header& header, const SealingKey* key) noexcept
{
    // The previous journal is synced and closed before its state is overwritten.
    close();
    path_ = path;
    key_ = key;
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
            // The file is still empty at this point, so no key has been written under wider
            // permissions.
            fail(QCoreApplication::translate("ChangeJournal",
                                             "Cannot protect the record of changes (%1)")
                     .arg(file_->errorString()));
            return;
        }
        version_ = FormatVersion;
        QByteArray start = Magic;
        // High byte first, as read() joins them: version 2 is written as 0, 2.
        start.append(char(FormatVersion >> 8));
        start.append(char(FormatVersion & 0xFF));
        // Twice, so that damage to one copy costs nothing.
        const QByteArray headerRecord =
            key ? frame(Kind::SealedHeader, sealedHeaderPayload(header, *key), version_)
                : frame(Kind::Header, headerPayload(header), version_);
        start.append(headerRecord);
        start.append(headerRecord);
        if (writeAll(start)) {
            // sync() returns at once unless this is set.
            syncPending_ = true;
            sync();
        }
    } catch (const std::exception&) {
        fail(QCoreApplication::translate("ChangeJournal", "Cannot make the record of changes"));
    }
}

void ChangeJournal::resume(const QString& path, qint64 soundBytes, quint16 version,
                           const SealingKey* key) noexcept
{
    close();
    path_ = path;
    // Later records must keep the file's own format, because read() picks the way of reading from
    // the version at the start.
    version_ = version;
    key_ = key;
    failed_ = false;
    error_.clear();
    try {
        file_ = std::make_unique<QFile>(path);
        // WriteOnly alone would empty the file.
        if (!file_->open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
            fail(QCoreApplication::translate("ChangeJournal",
                                             "Cannot open the record of changes (%1)")
                     .arg(file_->errorString()));
            file_.reset();
            return;
        }
        // New records must follow a whole one: a reader of the first format stops at the first
        // damage and would never reach them.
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

void ChangeJournal::add(Kind kind, const QByteArray& payload, QByteArrayView extra) noexcept
{
    if (!file_ || failed_)
        return;
    try {
        if (writeAll(frame(kind, payload, version_, key_, extra)))
            syncPending_ = true;
    } catch (const std::exception&) {
        fail(QCoreApplication::translate("ChangeJournal", "Cannot record the change"));
    }
}

void ChangeJournal::sync() noexcept
{
    if (!file_ || !syncPending_)
        return;
    // Cleared before the attempt, so a sync that fails is not tried again by close().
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
    // path_ and error_ outlive the closing, so remove() still knows its file and the reason can
    // still be shown.
    sync();
    file_->close();
    file_.reset();
}

void ChangeJournal::forget() noexcept
{
    close();
    // With no path left, a later remove() deletes nothing.
    path_.clear();
}

void ChangeJournal::remove() noexcept
{
    close();
    if (!path_.isEmpty())
        QFile::remove(path_);
}
