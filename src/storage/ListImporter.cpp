#include "storage/ListImporter.h"

#include "storage/EntryAppender.h"
#include "storage/FilePaths.h"
#include "storage/ListFormat.h"
#include "storage/ListIoError.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {
constexpr int ProgressIntervalMs = 30;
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
                throw ListIoError(
                    file_.fileName(),
                    QStringLiteral("Cannot read the list to import (%1)").arg(file_.errorString()));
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

ListImporter::Result ListImporter::Import(const QString& path,
                                          const ListDocument::Progress& progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ListIoError(
            path, QStringLiteral("Cannot open the list to import (%1)").arg(file.errorString()));
    WorkingCopy& work = doc_.work();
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
    // failed import has nothing of them to take back: until then the names met and their
    // first-field offsets wait in a table of their own.
    EntryTable names;
    EntryAppender(doc_).Append([&] {
        // Everything from the first name separator up to the end byte is copied as it
        // stands; the bytes before it, fields included, belong to no entry.
        enum class In { Nothing, Name, Field } in = In::Nothing;
        bool copying = false;
        qint64 copyStartInFile = 0; // where the first name separator stands
        qint64 copyStartInWork = 0; // where it goes in the working copy
        bool awaitingFirstField = false;
        QByteArray nameStart; // a name's bytes from earlier blocks
        QElapsedTimer clock;
        clock.start();
        bool ended = false;
        while (!ended) {
            if (progress && clock.elapsed() >= ProgressIntervalMs) {
                progress(int(double(source.pos()) / double(source.size()) * 100.0));
                clock.restart();
            }
            const qint64 blockStart = source.pos();
            const QByteArrayView block = source.next(ReadBlockBytes);
            if (block.isEmpty())
                break;
            const char* const begin = block.data();
            const char* const end = begin + block.size();
            const char* text = begin; // where the current name began in this block
            const char* copyFrom = begin;
            const char* copyTo = end;
            for (const char* p = begin;;) {
                const char* const separator = ListFormat::findSeparator(p, end);
                if (separator == end)
                    break;
                if (in == In::Name) {
                    const QByteArrayView name(text, separator - text);
                    if (text == begin && !nameStart.isEmpty()) {
                        nameStart.append(name);
                        names.add(nameStart);
                        nameStart.clear();
                    } else {
                        names.add(name);
                    }
                    awaitingFirstField = true;
                }
                const qint64 inFile = blockStart + (separator - begin);
                if (*separator == ListFormat::NameSeparator) {
                    if (!copying) {
                        copying = true;
                        copyFrom = separator;
                        copyStartInFile = inFile;
                        copyStartInWork = work.WorkPos();
                    }
                    in = In::Name;
                    text = separator + 1;
                } else if (*separator == ListFormat::FieldSeparator) {
                    in = In::Field;
                    if (awaitingFirstField) {
                        names.setTag(EntryId(names.size() - 1),
                                     copyStartInWork + (inFile - copyStartInFile) + 1);
                        awaitingFirstField = false;
                    }
                } else {
                    ended = true; // the end byte; what follows it is not read
                    copyTo = separator;
                    break;
                }
                p = separator + 1;
            }
            if (copying)
                work.WriteText(QByteArrayView(copyFrom, copyTo - copyFrom));
            if (!ended && in == In::Name)
                nameStart.append(QByteArrayView(text, end - text));
        }
        // A name that runs to the end of a file without end byte is complete.
        if (!ended && in == In::Name)
            names.add(nameStart);
    });

    std::vector<EntryId> ids;
    ids.reserve(names.size());
    for (EntryId i = 0; i < names.size(); ++i) {
        const EntryId id = doc_.noteName(names.name(i));
        if (names.tag(i) != 0)
            doc_.noteFirstField(id, names.tag(i));
        ids.push_back(id);
    }
    doc_.entryList().append(ids);
    doc_.setEdited(true);
    result.added = qint64(names.size());
    result.total = doc_.EntryCount();
    if (progress)
        progress(100);
    return result;
}
