#include "storage/ListImporter.h"

#include "format/FileError.h"
#include "format/FilePaths.h"
#include "format/ListFormat.h"
#include "format/ListScanner.h"
#include "format/RegularFile.h"
#include "storage/EntryAppender.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
constexpr qint64 ReadBlockBytes = 256 * 1024;

// The imported file, read from front to back in blocks: from the file itself, or from a
// copy taken before the import writes to it when it is the working copy.
class ImportSource
{
public:
    ImportSource(QFile& file, QByteArray snapshot, bool useSnapshot)
        : file_(file), snapshot_(std::move(snapshot)), useSnapshot_(useSnapshot),
          size_(useSnapshot ? snapshot_.size() : file.size())
    {
    }
    qint64 size() const { return size_; }
    qint64 pos() const { return pos_; }

    // The next bytes, at most max of them; empty at the end.
    QByteArrayView next(qint64 max)
    {
        const qint64 n = std::min(max, size_ - pos_);
        if (n <= 0)
            return {};
        if (useSnapshot_) {
            const QByteArrayView out(snapshot_.constData() + pos_, n);
            pos_ += n;
            return out;
        }
        if (block_.size() < n)
            block_.resize(n);
        qint64 done = 0;
        while (done < n) {
            const qint64 got = file_.read(block_.data() + done, n - done);
            if (got < 0)
                throw FileError(file_.fileName(),
                                QCoreApplication::translate("ListImporter",
                                                            "Cannot read the list to import (%1)")
                                    .arg(file_.errorString()));
            if (got == 0)
                break;
            done += got;
        }
        pos_ += done;
        return {block_.constData(), done};
    }

private:
    QFile& file_;
    QByteArray snapshot_;
    bool useSnapshot_;
    qint64 size_;
    qint64 pos_ = 0;
    QByteArray block_;
};

} // namespace

ListImporter::ListImporter(ListDocument& doc) : doc_(doc) {}

ListImporter::Result ListImporter::Import(const QString& path, const Progress& progress)
{
    // Only a regular file: a FIFO would hold the window, a folder is no list.
    QFile file(path);
    RegularFile::openForReading(file);
    const WorkingCopy& work = doc_.work();
    const bool ownWorkingCopy = work.isOpen() && FilePaths::sameFile(path, work.path());
    // The working copy itself: take its bytes before the import writes to it.
    ImportSource source(file, ownWorkingCopy ? work.bytes().toByteArray() : QByteArray(),
                        ownWorkingCopy);

    Result result;
    const QByteArrayView head = source.next(3);
    result.identifier = head.toByteArray();
    result.identifier.append(QByteArray(3 - head.size(), '\0'));
    result.identifierRight = result.identifier == ListFormat::Identifier;
    result.total = doc_.EntryCount();
    if (!result.identifierRight)
        return result;

    // Numbers and rows are given only once every byte is in the working copy, so a
    // failed import has nothing of them to take back: until then the names met and the
    // file offsets of their first fields wait in a table of their own.
    struct Names : ListScanEvents
    {
        EntryTable& table;

        explicit Names(EntryTable& t) : table(t) {}
        void name(QByteArrayView name, qint64) { table.add(name); }
        void field(qint64 offset, qint64 index)
        {
            if (index == 0)
                table.setTag(EntryId(table.size() - 1), offset);
        }
    };
    result.added = qint64(EntryAppender(doc_).Append([&](EntryAppender::Pieces& pieces) {
        Names names(pieces.names);
        ListScanner scanner(names);
        scanner.feed(head);
        // Everything from the first name separator up to the end byte is copied as it
        // stands; the bytes before it, fields included, belong to no entry.
        const qint64 copyStartInWork = pieces.pos();
        while (!scanner.ended()) {
            progress.step(source.pos(), source.size());
            const qint64 blockStart = source.pos();
            const QByteArrayView block = source.next(ReadBlockBytes);
            if (block.isEmpty())
                break;
            scanner.feed(block);
            const qint64 first = scanner.firstNameSeparator();
            if (first < 0)
                continue;
            const qint64 from = std::max(first, blockStart);
            const qint64 to = scanner.ended() ? scanner.endByteOffset() : blockStart + block.size();
            if (to > from)
                pieces.write(block.sliced(from - blockStart, to - from));
        }
        scanner.finish();
        // Working-copy offset minus file offset of the copied bytes.
        pieces.shift = copyStartInWork - scanner.firstNameSeparator();
    }));
    result.total = doc_.EntryCount();
    progress.tell(100);
    return result;
}
