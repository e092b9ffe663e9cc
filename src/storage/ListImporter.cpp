#include "storage/ListImporter.h"

#include "storage/EntryAppender.h"
#include "storage/ListFormat.h"
#include "storage/ListIoError.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace {
constexpr int ProgressIntervalMs = 30;

bool sameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}
} // namespace

ListImporter::ListImporter(ListDocument& doc) : doc_(doc) {}

void ListImporter::SeekImport(qint64 offset)
{
    importPos_ = std::clamp<qint64>(offset, 0, importSize_);
    importLastChar_ = 0;
}

QByteArrayView ListImporter::ReadImportField()
{
    const qint64 start = importPos_;
    qint64 p = start;
    while (p < importSize_ && !ListFormat::isSeparator(importData_[p]))
        ++p;
    if (p < importSize_) {
        importLastChar_ = importData_[p];
        importPos_ = p + 1;
    } else {
        // Runs to the end of the file without a separator: the field is complete.
        if (p > start)
            importLastChar_ = importData_[p - 1];
        importPos_ = p;
    }
    return {importData_ + start, p - start};
}

ListImporter::Result ListImporter::Import(const QString& path,
                                          const ListDocument::Progress& progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ListIoError(
            path, QStringLiteral("Cannot open the list to import (%1)").arg(file.errorString()));
    WorkingCopy& work = doc_.work();
    const qint64 size = file.size();
    QByteArray copy;
    importData_ = nullptr;
    importSize_ = 0;
    if (work.isOpen() && sameFile(path, work.path())) {
        // The working copy itself: take its bytes before the import writes to it.
        copy = work.bytes().toByteArray();
    } else if (size > 0) {
        importData_ = reinterpret_cast<const char*>(file.map(0, size));
        if (!importData_) {
            copy = file.readAll();
            if (copy.size() != size)
                throw ListIoError(
                    path,
                    QStringLiteral("Cannot read the list to import (%1)").arg(file.errorString()));
        }
    }
    if (!importData_) {
        importData_ = copy.constData();
        importSize_ = copy.size();
    } else {
        importSize_ = size;
    }

    SeekImport(0);
    Result result;
    for (int i = 0; i < 3; ++i)
        result.identifier.append(ReadImportChar());
    result.identifierRight = result.identifier == ListFormat::Identifier;
    result.total = doc_.EntryCount();
    if (!result.identifierRight)
        return result;

    // Numbers and rows are given only once every byte is in the working copy, so a
    // failed import has nothing of them to take back.
    std::vector<QByteArrayView> names;
    std::vector<qint64> tags;
    names.reserve(std::size_t(importSize_ / 64));
    tags.reserve(std::size_t(importSize_ / 64));
    EntryAppender(doc_).Append([&] {
        const QByteArrayView nameSeparator(&ListFormat::NameSeparator, 1);
        const QByteArrayView fieldSeparator(&ListFormat::FieldSeparator, 1);
        bool firstField = false;
        QElapsedTimer clock;
        clock.start();
        unsigned tick = 0;
        for (;;) {
            if (progress && (++tick & 0xFF) == 0 && clock.elapsed() >= ProgressIntervalMs) {
                progress(int(double(importPos_) / double(importSize_) * 100.0));
                clock.restart();
            }
            // Whatever stands between the identifier and the first separator is no entry's.
            while (!ListFormat::isSeparator(importLastChar_) && importPos_ < importSize_)
                importLastChar_ = ReadImportChar();
            if (importLastChar_ == ListFormat::FieldSeparator) {
                const QByteArrayView field = ReadImportField();
                // A field before the first name belongs to no entry; appended, it would
                // become a field of the open list's last entry.
                if (!names.empty()) {
                    if (firstField) {
                        tags.back() = work.WorkPos() + 1;
                        firstField = false;
                    }
                    work.WriteText(fieldSeparator);
                    work.WriteText(field);
                }
            } else if (importLastChar_ == ListFormat::NameSeparator) {
                const QByteArrayView name = ReadImportField();
                work.WriteText(nameSeparator);
                work.WriteText(name);
                names.push_back(name);
                tags.push_back(0);
                firstField = true;
            }
            if (importPos_ >= importSize_ || importLastChar_ == ListFormat::EndByte)
                break;
        }
    });

    std::vector<EntryId> ids;
    ids.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const EntryId id = doc_.noteName(names[i]);
        if (tags[i] != 0)
            doc_.noteFirstField(id, tags[i]);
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
