#include "storage/EntryAppender.h"

#include "format/FileError.h"
#include "format/ListFormat.h"
#include "format/ListPieces.h"
#include "storage/WorkingCopy.h"

#include <QCoreApplication>

#include <algorithm>
#include <exception>
#include <utility>

qint64 EntryAppender::Pieces::pos() const
{
    return work_.AppendPos();
}

void EntryAppender::Pieces::write(QByteArrayView bytes)
{
    work_.WriteText(bytes);
}

EntryAppender::EntryAppender(ListDocument& doc) : doc_(doc) {}

std::size_t EntryAppender::Append(const std::function<void(Pieces&)>& writePieces)
{
    return append(writePieces, true).size();
}

std::vector<EntryId> EntryAppender::append(const std::function<void(Pieces&)>& writePieces,
                                           bool numbered)
{
    WorkingCopy& work = doc_.slot_.copy();
    if (!work.isOpen())
        throw FileError(work.path(), QCoreApplication::translate(
                                         "EntryAppender", "No list is open to add entries to"));
    const QByteArrayView before = work.bytes();
    const qint64 size = before.size();
    const char lastByte = size > 0 ? before.back() : '\0';
    // A list damaged at its end keeps its last byte: the entry goes after it.
    const qint64 from = size > 0 && lastByte == ListFormat::EndByte ? size - 1 : size;
    work.SeekAppend(from);
    // What was read through the map (shown entries, a sort by a column) is given back
    // before an import of any size adds its own memory; the map follows the file anyway.
    work.releaseMap();
    work.startChecksum();

    Pieces pieces(work);
    quint32 checksum = 0;
    try {
        writePieces(pieces);
        checksum = work.checksum();
        work.WriteText(ListPieces::End);
        work.Flush();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        try {
            work.RollBack(size, lastByte);
        } catch (const FileError& restore) {
            // Both went wrong: the user must hear of the damage as well as the cause.
            QString reason = restore.reason();
            try {
                std::rethrow_exception(failure);
            } catch (const FileError& e) {
                reason = e.reason() + QStringLiteral("; ") + reason;
            } catch (...) {
            }
            throw FileError(restore.file(), reason);
        }
        std::rethrow_exception(failure);
    }
    // The sum leaves out the closing end byte, which the next append overwrites.
    ChangeRecord::Append written;
    written.from = from;
    written.to = work.AppendPos();
    written.numbered = numbered;
    written.checksum = checksum;
    return doc_.appended(written, pieces.names, pieces.shift);
}

EntryId EntryAppender::AddEntry(const EntryHandOver& entry)
{
    const std::pair<QByteArrayView, const char*> texts[] = {
        {entry.EntryProgram, QT_TRANSLATE_NOOP("EntryAppender", "program name")},
        {entry.EntrySerial, QT_TRANSLATE_NOOP("EntryAppender", "serial")},
        {entry.EntryCompany, QT_TRANSLATE_NOOP("EntryAppender", "company")},
        {entry.EntryOS, QT_TRANSLATE_NOOP("EntryAppender", "operating system")},
        {entry.EntryVersion, QT_TRANSLATE_NOOP("EntryAppender", "version")},
    };
    // Such a byte would split the entry, or end the list there, when it is read again.
    for (const auto& [text, what] : texts)
        if (ListFormat::holdsSeparator(text))
            throw FileError(
                doc_.work().path(),
                ListFormat::separatorRefusal(
                    QCoreApplication::translate("EntryAppender", "Cannot add the entry: its %1")
                        .arg(QCoreApplication::translate("EntryAppender", what))));

    return append(
               [&](Pieces& pieces) {
                   QByteArray piece;
                   const qint64 tag =
                       pieces.pos() +
                       ListPieces::appendEntry(piece, entry.EntryProgram, entry.record().fields());
                   pieces.write(piece);
                   pieces.names.add(entry.EntryProgram, tag);
               },
               false)
        .front();
}
