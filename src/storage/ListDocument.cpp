#include "storage/ListDocument.h"

#include "storage/ListFormat.h"
#include "storage/ListIoError.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace {
constexpr int ProgressIntervalMs = 30;

bool isRegularFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

void removeIfFile(const QString& path)
{
    if (!path.isEmpty() && isRegularFile(path))
        QFile::remove(path);
}

bool samePath(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}
} // namespace

ListDocument::ListDocument(QString programDir, WorkingCopy::FileFactory files, QObject* parent)
    : QObject(parent), programDir_(std::move(programDir)), work_(std::move(files)),
      entryList_(entries_), resultList_(entries_)
{
    if (!programDir_.endsWith('/'))
        programDir_ += '/';
    entryList_.setEditable(true);
    entryOffsets_.push_back(0);
}

ListDocument::~ListDocument()
{
    work_.Close();
}

void ListDocument::resetEntries()
{
    entryCount_ = 0;
    entryOffsets_.assign(1, 0);
    overlay_.clear();
    resultList_.clear();
    entryList_.clear();
    entries_.clear();
}

void ListDocument::CloseWorkingCopy() noexcept
{
    work_.Close();
}

void ListDocument::DiscardWorkingCopy() noexcept
{
    work_.Close();
    removeIfFile(workPath_);
}

bool ListDocument::OpenList(const QString& path)
{
    CloseWorkingCopy();
    // The old working copy goes, unless it is the very file being opened.
    if (!samePath(workPath_, path))
        removeIfFile(workPath_);
    currentPath_ = path;
    workPath_ = programDir_ + QFileInfo(path).fileName() + QStringLiteral(".rev");
    if (!samePath(workPath_, path))
        removeIfFile(workPath_);
    resetEntries();
    edited_ = false;
    untitled_ = false;
    identifier_.clear();

    QFile source(path);
    if (!source.copy(workPath_))
        throw ListIoError(path, QStringLiteral("Cannot copy the list to its working copy %1 (%2)")
                                    .arg(workPath_, source.errorString()));
    work_.Open(workPath_);
    work_.SeekWork(0);
    for (int i = 0; i < 3 && work_.WorkPos() < work_.WorkSize(); ++i)
        identifier_.append(work_.ReadChar());
    return identifier_ == ListFormat::Identifier;
}

EntryId ListDocument::noteName(QByteArrayView name)
{
    ++entryCount_;
    entryOffsets_.push_back(0);
    return entries_.add(name);
}

void ListDocument::noteFirstField(EntryId id, qint64 offset)
{
    entryOffsets_[std::size_t(entryCount_)] = offset;
    entries_.setTag(id, offset);
}

void ListDocument::Scan(const Progress& progress)
{
    const QByteArrayView bytes = work_.bytes();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const qint64 size = bytes.size();
    qint64 pos = std::min<qint64>(3, size);
    unsigned char last = 0;
    bool stop[256] = {};
    stop[0x5E] = stop[0x7E] = stop[0xA8] = true;

    // A rough guess of the list's size saves regrowing the tables many times.
    const std::size_t guess = std::size_t(size / 64);
    entries_.reserve(guess, qsizetype(guess) * 24);
    entryOffsets_.reserve(guess + 1);
    std::vector<EntryId> added;
    added.reserve(guess);

    EntryId current = NoEntry;
    QElapsedTimer clock;
    clock.start();
    unsigned tick = 0;

    // Reads one name or field from pos; at the very end, an empty text ending in 0xA8.
    const auto readField = [&]() -> QByteArrayView {
        if (pos >= size) {
            last = 0xA8;
            return {};
        }
        const qint64 start = pos;
        while (pos < size && !stop[data[pos]])
            ++pos;
        if (pos < size) {
            last = data[pos];
            ++pos;
            return {bytes.data() + start, pos - 1 - start};
        }
        last = data[pos - 1];
        return {bytes.data() + start, pos - start};
    };

    for (;;) {
        if (progress && (++tick & 0xFF) == 0 && clock.elapsed() >= ProgressIntervalMs) {
            progress(int(double(pos) / double(size) * 100.0));
            clock.restart();
        }
        while (!stop[last] && pos < size)
            last = data[pos++];
        if (last == 0x7E) {
            if (entryCount_ > 0 && current != NoEntry && entryOffsets_.back() == 0)
                noteFirstField(current, pos);
            readField();
        } else if (last == 0x5E) {
            current = noteName(readField());
            added.push_back(current);
        }
        if (pos >= size || last == 0xA8)
            break;
    }
    entryList_.append(added);
    if (progress)
        progress(100);
}

QString ListDocument::nextNewFilePath() const
{
    for (int n = 1; n <= 100; ++n) {
        const QString list = programDir_ + QStringLiteral("NewFile%1.nrq").arg(n);
        if (!QFileInfo::exists(list) && !QFileInfo::exists(list + QStringLiteral(".rev")))
            return list;
    }
    return programDir_ + QStringLiteral("NewFile101.nrq");
}

void ListDocument::NewList()
{
    CloseWorkingCopy();
    resetEntries();
    const QString list = nextNewFilePath();
    removeIfFile(workPath_);
    workPath_ = list + QStringLiteral(".rev");
    currentPath_ = list;
    identifier_.clear();
    work_.Create(workPath_, ListFormat::EmptyList);
    edited_ = false;
    untitled_ = true;
}
