/*
 * Drives a real TForm1 through opening, showing, sorting, searching, saving, exporting, importing
 * and locking one list, and writes each time as a name=value line. run() prepares a temporary
 * program folder and passes the steps through two lambdas: measure repeats a step and takes the
 * median, figure prints it and tells whether it succeeded. A step gives milliseconds, or a
 * negative value when it failed or left the wrong result behind. The steps share the form,
 * prompts_ and remembered sizes, counts and sort direction, so their order matters: later ones use
 * the row order, files and figures of earlier ones. Only the first rows are timed in a child
 * process, which runs showFirstRows().
 */
#include "Benchmark.h"

#include "format/LockedFile.h"

#include "ListGenerator.h"

#include "app/AppEnvironment.h"
#include "app/ListLock.h"
#include "app/TForm1.h"
#include "entries/EntryColumns.h"
#include "entries/EntrySearch.h"
#include "exchange/DocumentExchange.h"
#include "format/Cp1252.h"
#include "format/ListFormat.h"
#include "storage/ListBackups.h"
#include "storage/ListDocument.h"

#include "app/EntryListView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {
// Besides the rows shown, this is how many repaints and how many recorded Applies one run
// averages.
constexpr int ShownRows = 1000;
// The unsaved changes an unlock finds waiting in the sealed journal for unlock_changes: a
// long session's Applies.
constexpr int WaitingChanges = 1000;
// Counts typed prefixes, not key presses: half have up to one letter and half up to three, so a
// run makes at most 2000 presses.
constexpr int TypedKeys = 1000;
constexpr double SearchShare = 0.01;
constexpr std::size_t SearchSample = 20000;

// Lets the window handle what the last step posted, repaints included.
void settle()
{
    // What is already posted is delivered first, then the event loop's remaining work. Steps call
    // this with the clock running when the repaint belongs to the figure, and before starting the
    // clock when it does not.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Takes a copy because it sorts. An even count averages the middle two: 10, 1, 3, 2 sorts to 1, 2,
// 3, 10, mid is 2, and the result is (2 + 3) / 2 = 2.5.
double median(std::vector<double> values)
{
    // Negative means failure to figure; measure itself always passes at least one time, as runs_
    // is at least 1.
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Keeps the fraction that QElapsedTimer::elapsed() would drop: 1,500,000 ns gives 1.5 ms. Steps
// that last microseconds depend on it.
double elapsedMs(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// SplitMix64: the caller holds the state, so the same start gives the same series of rows. Callers
// shift the result right by 33, which leaves 31 bits, and take the remainder by the row count, so
// the row is never negative and fits an int. The row count must not be 0.
std::uint64_t nextRandom(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// The high-water mark of this process since it started, so it does not fall when memory is given
// back. Child processes such as gpg are not in it.
double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// Searches the form's children by type and object name, and gives null if none matches, so the
// view has to keep this name.
EntryListView* entryView(TForm1& form)
{
    return form.findChild<EntryListView*>(QStringLiteral("ListView1"));
}
} // namespace

// A run count of 0 or less becomes 1, so each measured step has a time to take the median of. An
// empty list of names means that every figure is wanted.
Benchmark::Benchmark(QString listPath, int runs, QStringList only)
    : listPath_(QFileInfo(listPath).absoluteFilePath()), runs_(std::max(1, runs)),
      only_(std::move(only))
{
}

namespace {
// Tells the bench once the view has drawn rows, from after the paint itself.
class FirstRowsWatch : public QObject
{
public:
    // The view is not owned and must outlive the watch.
    explicit FirstRowsWatch(EntryListView* view) : view_(view) {}

    // A filter sees the paint event before the viewport does, so nothing is drawn yet at this
    // point. Paints of an empty list are passed over, and the event always goes on to the base
    // class so that the painting takes place.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!seen_ && event->type() == QEvent::Paint && view_->model() &&
            view_->model()->rowCount() > 0) {
            // Later paints must not report again or quit a second time.
            seen_ = true;
            // The zero timer fires once control is back in the event loop, after this paint.
            // Qt::endl flushes, so the waiting parent gets the line at once; the quit then ends
            // exec() with code 0.
            QTimer::singleShot(0, [] {
                QTextStream(stdout) << "painted" << Qt::endl;
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    EntryListView* view_;
    bool seen_ = false;
};
} // namespace

// The child's side of timeFirstRows(). The list is handed over in the arguments, as on a command
// line, instead of through OpenList. The watch is declared after the form, so it is destroyed
// first and its view pointer stays valid for as long as it lives.
int Benchmark::showFirstRows(const QString& programDir, const QString& listPath)
{
    // As the program's own start does it, with the bench's folder for the program's files.
    AppEnvironment env;
    env.programDir = programDir + QLatin1Char('/');
    env.locations = FileLocations::inOneFolder(programDir);
    env.programPath = QDir(programDir).filePath(QStringLiteral("numira"));
    env.arguments = QStringList{listPath};
    BenchPrompts prompts;
    TForm1 form(env, prompts);
    EntryListView* view = entryView(form);
    FirstRowsWatch watch(view);
    view->viewport()->installEventFilter(&watch);
    form.show();
    const int code = QApplication::exec();
    form.close();
    return code;
}

// Starts this same executable with --first-rows and times from the start of the process to its
// "painted" line, so loading the program and making its window count too.
double Benchmark::timeFirstRows(const QString& programDir)
{
    QProcess child;
    // The child's errors go straight to the bench's own error output, which leaves its standard
    // output to the "painted" line.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--first-rows"), programDir, listPath_});
    if (!child.waitForStarted())
        return -1;
    QByteArray said;
    // The line may arrive in pieces, so the output is gathered until it is whole. The wait ends
    // early if the child exits or says nothing for 60 seconds; the check at the end turns that
    // into a failure.
    while (!said.contains("painted\n") && child.waitForReadyRead(60000))
        said += child.readAllStandardOutput();
    // Read before waiting for the exit, so closing the child's window is not part of the figure.
    const double ms = elapsedMs(clock);
    child.waitForFinished();
    return said.contains("painted\n") && child.exitCode() == 0 ? ms : -1;
}

// The clock covers the load and the repaint after it. A list that is refused gives -1, and measure
// then reports the window's status text.
double Benchmark::timeOpen(TForm1& form)
{
    QElapsedTimer clock;
    clock.start();
    if (!form.OpenList(listPath_))
        return -1;
    settle();
    return elapsedMs(clock);
}

// Gives the mean time for one row. The random state carries on from call to call, so each run goes
// on to further rows instead of repeating the first run's.
double Benchmark::timeShow(TForm1& form, std::uint64_t& randomState)
{
    EntryListView* view = entryView(form);
    QAbstractItemModel* model = view->model();
    const int rows = model->rowCount();
    if (rows == 0)
        return 0;
    double total = 0;
    for (int i = 0; i < ShownRows; ++i) {
        // With 500 rows the remainder lies in 0 to 499. An empty list has returned above, since a
        // remainder by 0 is undefined.
        const int row = int((nextRandom(randomState) >> 33) % std::uint64_t(rows));
        const QModelIndex index = model->index(row, 0);
        // A row is clicked where it stands on screen; getting it there is not showing it.
        view->scrollTo(index);
        // The scroll's own repaint is done here, before the clock starts.
        settle();
        QElapsedTimer clock;
        clock.start();
        view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
        // Changing the current index in code sends no mouse click, so the click handler is called
        // directly.
        form.ListView1Click();
        settle();
        total += elapsedMs(clock);
        // An entry must be on show after each click; otherwise the mean would count clicks that
        // did nothing.
        if (form.shownEntry() == NoEntry)
            return -1;
    }
    return total / ShownRows;
}

// Each click on the name column turns its order, so runs alternate between descending and
// ascending. run() puts the order back after an odd number of them.
double Benchmark::timeSort(TForm1& form)
{
    QElapsedTimer clock;
    clock.start();
    form.ListView1ColumnClick(0);
    settle();
    return elapsedMs(clock);
}

// run() has already set the text and the all-fields box, so the same step serves both search
// figures. It has no check of its own and cannot report a failure.
double Benchmark::timeSearch(TForm1& form)
{
    QElapsedTimer clock;
    clock.start();
    form.SpeedButton1Click();
    settle();
    return elapsedMs(clock);
}

// Removes the old file off the clock, so that each run creates the target anew. The path reaches
// the window as the prompts' answer to its save dialog.
double Benchmark::timeSaveAsOnly(TForm1& form, const QString& target)
{
    QFile::remove(target);
    prompts_.saveFile = target;
    QElapsedTimer clock;
    clock.start();
    if (!form.btnSaveAsClick())
        return -1;
    settle();
    return elapsedMs(clock);
}

// Adds the size check for plain lists. The first good save sets savedBytes_, and later ones must
// match it: after 1,048,576 bytes, a run that writes 1,048,575 fails. The backup and locked steps
// compare against the same number, so a plain save has to come before them.
double Benchmark::timeSaveAs(TForm1& form, const QString& target)
{
    const double ms = timeSaveAsOnly(form, target);
    // Nothing changed between the runs, so every run writes the same number of bytes.
    const qint64 size = QFileInfo(target).size();
    if (ms < 0 || size < ListFormat::EmptyList.size() || (savedBytes_ >= 0 && size != savedBytes_))
        return -1;
    savedBytes_ = size;
    return ms;
}

// The encrypted file cannot match the plain size byte for byte, so it only has to be larger than
// half of it: for a plain list of 10,000 bytes, 5,001 will do. savedBytes_ is left alone and stays
// the plain size.
double Benchmark::timeSaveLocked(TForm1& form, const QString& target)
{
    const double ms = timeSaveAsOnly(form, target);
    return ms >= 0 && form.document().locking().isLocked() &&
                   QFileInfo(target).size() > savedBytes_ / 2
               ? ms
               : -1;
}

// Gives the baseline that the locked figures are divided by: gpg alone on the same data, its
// process start included. Standard output goes to the null device, so a decryption is not slowed
// by writing its result to disk.
double Benchmark::timeGpg(const QStringList& arguments)
{
    QProcess gpg;
    gpg.setStandardOutputFile(QProcess::nullDevice());
    gpg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // As the window asks GnuPG: the loopback pinentry, no passphrase cache, no compression.
    const QStringList common{QStringLiteral("--batch"),
                             QStringLiteral("--yes"),
                             QStringLiteral("--quiet"),
                             QStringLiteral("--pinentry-mode"),
                             QStringLiteral("loopback"),
                             QStringLiteral("--passphrase-fd"),
                             QStringLiteral("0"),
                             QStringLiteral("--no-symkey-cache"),
                             QStringLiteral("--compress-algo"),
                             QStringLiteral("none")};
    QElapsedTimer clock;
    clock.start();
    gpg.start(QStringLiteral("gpg"), common + arguments);
    if (!gpg.waitForStarted())
        return -1;
    // Passphrase fd 0 is standard input, where gpg reads up to the newline. Closing the channel
    // tells it that nothing more follows.
    gpg.write(prompts_.passphrase + '\n');
    gpg.closeWriteChannel();
    // Waits without a limit, as a large list may take long. The exit code means something only
    // after a normal exit, so that is tested first.
    if (!gpg.waitForFinished(-1) || gpg.exitStatus() != QProcess::NormalExit || gpg.exitCode() != 0)
        return -1;
    return elapsedMs(clock);
}

// Needs timeSaveAs() before it, which makes the saved copy the current file and sets savedBytes_.
double Benchmark::timeSaveWithBackup(TForm1& form)
{
    ListDocument& doc = form.document();
    // Saves over the copy that Save as wrote, never over the list the bench was given.
    if (QFileInfo(doc.CurrentPath()) == QFileInfo(listPath_))
        return -1;
    // Counted before the clock starts, so that the check below can tell whether this save added a
    // version.
    const auto before = ListBackups::list(doc.CurrentPath(), doc.backupSettings()).size();
    QElapsedTimer clock;
    clock.start();
    form.btnSaveClick();
    settle();
    const double ms = elapsedMs(clock);
    // Suppose 5 versions were kept: from 2, a save must leave at least 3, while from 5 it may
    // leave 5, as an old one makes way. The version listed first must also have the plain save's
    // size.
    const auto backups = ListBackups::list(doc.CurrentPath(), doc.backupSettings());
    // Each save keeps one more version, up to the count kept.
    if (backups.empty() ||
        (backups.size() <= before && before < std::size_t(BackupSettings::DefaultCount)) ||
        backups.front().size != savedBytes_)
        return -1;
    return ms;
}

// Gives the mean time of storeEntry() alone; reading the entry, building the record and syncing
// the journal are off the clock. It stores straight into the document, not through the window's
// fields, and leaves the list edited.
double Benchmark::timeApplyRecorded(TForm1& form, std::uint64_t& randomState)
{
    ListDocument& doc = form.document();
    const int rows = doc.entryList().rowCount();
    if (rows == 0)
        return 0;
    double total = 0;
    for (int i = 0; i < ShownRows; ++i) {
        const EntryId id =
            doc.entryList().entryAt(int((nextRandom(randomState) >> 33) % std::uint64_t(rows)));
        EntryRecord record = doc.readEntry(id);
        // Only the second field changes, and its text differs from one Apply to the next; the
        // other three are carried over from the entry.
        record = EntryRecord(record.serial(), "Applied " + QByteArray::number(i), record.os(),
                             record.version());
        QElapsedTimer clock;
        clock.start();
        doc.storeEntry(id, std::move(record));
        total += elapsedMs(clock);
        // The journal reaches the disk within a second, off the clock of any one Apply.
        doc.syncChanges();
    }
    return total / ShownRows;
}

// The source must hold as many entries as the list itself, which is true of the list and of the
// exports made from it.
double Benchmark::timeImport(TForm1& form, const QString& source)
{
    // Every run imports into the freshly opened list, not into the last run's result.
    if (!form.OpenList(listPath_))
        return -1;
    settle();
    // The window's file dialog is answered with this path, so it must be set before the click.
    prompts_.openFile = source;
    QElapsedTimer clock;
    clock.start();
    form.btnImportClick();
    settle();
    const double ms = elapsedMs(clock);
    // Entries equal to those already there must be added as well: a list of 500 has to end with
    // 1000. Fewer means that the import dropped, merged or refused some.
    if (form.document().entryList().rowCount() != 2 * entries_)
        return -1;
    return ms;
}

// Exports through the window's button. exportedBytes_ holds the size that runs of one format must
// agree on, so run() sets it back to -1 before the next format.
double Benchmark::timeExport(TForm1& form, const QString& target)
{
    QFile::remove(target);
    prompts_.saveFile = target;
    QElapsedTimer clock;
    clock.start();
    form.btnExportClick();
    settle();
    const double ms = elapsedMs(clock);
    const qint64 size = QFileInfo(target).size();
    if (size <= 0 || (exportedBytes_ >= 0 && size != exportedBytes_))
        return -1;
    exportedBytes_ = size;
    return ms;
}

// Calls the exchange code directly, without the window or its prompts. The file only has to be
// non-empty; sizes are not compared between runs.
double Benchmark::timeExportFile(TForm1& form, const QString& target, EntryWriter::Format format)
{
    QFile::remove(target);
    QElapsedTimer clock;
    clock.start();
    DocumentExchange::exportRows(form.document(), target, format);
    const double ms = elapsedMs(clock);
    return QFileInfo(target).size() > 0 ? ms : -1;
}

// The sort by Program is settled before timeTurnColumn() starts its clock, so each run begins from
// the same column.
double Benchmark::timeSortColumn(TForm1& form)
{
    // From name order, the sort by Company is a whole sort, not a turn.
    ListDocument& doc = form.document();
    doc.sortByColumn(doc.entryList(), EntryColumn::Program, true);
    settle();
    return timeTurnColumn(form);
}

// columnAscending_ is the direction of the next sort, not of the rows as they stand. If it is
// true, this call sorts ascending and leaves it false, so false means that the rows are ascending
// now.
double Benchmark::timeTurnColumn(TForm1& form)
{
    ListDocument& doc = form.document();
    QElapsedTimer clock;
    clock.start();
    doc.sortByColumn(doc.entryList(), EntryColumn::Company, columnAscending_);
    settle();
    const double ms = elapsedMs(clock);
    columnAscending_ = !columnAscending_;
    return ms;
}

// Gives the mean time for one key press, with the repaint after it. Choosing the row and the
// prefix is off the clock.
double Benchmark::timeTypeAhead(TForm1& form, std::uint64_t& randomState)
{
    EntryListView* view = entryView(form);
    const EntryListModel& list = form.document().entryList();
    const EntryTable& entries = form.document().entries();
    const int rows = list.rowCount();
    if (rows == 0)
        return 0;
    double total = 0;
    int keys = 0;
    for (int i = 0; i < TypedKeys; ++i) {
        // The prefix of some row's name, typed a letter at a time with some row current.
        const QString name = Cp1252::decode(
            entries.name(list.entryAt(int((nextRandom(randomState) >> 33) % std::uint64_t(rows)))));
        // From a row named "Paint", an even round types "P" and an odd one "P", "a", "i". Shorter
        // names give what they have, and an empty name types nothing.
        const QString prefix = name.left(i % 2 ? 3 : 1);
        const int current = int((nextRandom(randomState) >> 33) % std::uint64_t(rows));
        view->selectionModel()->setCurrentIndex(list.index(current, 0),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
        // Without this, the letters of the last round could still count as the start of this
        // prefix.
        view->forgetTypedPrefix();
        settle();
        for (const QChar letter : prefix) {
            QElapsedTimer clock;
            clock.start();
            view->keyboardSearch(QString(letter));
            settle();
            total += elapsedMs(clock);
            ++keys;
        }
        // The prefix came from a row of this list, so a match is sure to exist and the current row
        // must start with it, whatever the case of the letters.
        if (!prefix.isEmpty() && !view->currentIndex()
                                      .data(Qt::EditRole)
                                      .toString()
                                      .startsWith(prefix, Qt::CaseInsensitive))
            return -1;
    }
    // If every name drawn was empty there is nothing to divide by, and the result is 0, not a
    // failure.
    return keys > 0 ? total / keys : 0;
}

// Gives the mean time for painting one screenful at a random place. The settle before the clock
// takes away the paint that the scroll itself asks for.
double Benchmark::timePaintRows(TForm1& form, std::uint64_t& randomState)
{
    EntryListView* view = entryView(form);
    const int rows = view->model()->rowCount();
    if (rows == 0)
        return 0;
    double total = 0;
    for (int i = 0; i < ShownRows; ++i) {
        const int row = int((nextRandom(randomState) >> 33) % std::uint64_t(rows));
        view->scrollTo(view->model()->index(row, 0), QAbstractItemView::PositionAtTop);
        settle();
        QElapsedTimer clock;
        clock.start();
        // repaint() draws before it returns, where update() would only post a request, so no
        // settle is needed on the clock.
        view->viewport()->repaint();
        total += elapsedMs(clock);
    }
    return total / ShownRows;
}

// Aims at a search that finds a similar share of any list, so that figures from different lists
// can be compared.
QString Benchmark::chooseSearchText(TForm1& form, QTextStream& err) const
{
    // The word whose share of a sample of the names comes nearest to 1%.
    const ListDocument& doc = form.document();
    const std::vector<EntryId>& rows = doc.entryList().rows();
    std::vector<EntryId> sample;
    // Whole division makes the sample at least SearchSample rows when the list has that many:
    // 50,000 rows give a step of 2 and 25,000 samples, while 39,999 give a step of 1 and all rows.
    const std::size_t step = std::max<std::size_t>(1, rows.size() / SearchSample);
    for (std::size_t i = 0; i < rows.size(); i += step)
        sample.push_back(rows[i]);
    QByteArray best = ListGenerator::productWords().front();
    double bestDistance = INFINITY;
    for (const QByteArray& word : ListGenerator::productWords()) {
        const double share =
            double(EntrySearch::find(doc.entries(), sample, word).size()) / double(sample.size());
        const double distance = std::abs(share - SearchShare);
        // Shares of 0.3%, 1.2% and 4% lie 0.7, 0.2 and 3 points away, so the second word wins; a
        // tie keeps the earlier word. With no rows the share is 0/0, which is not a number and
        // fails this comparison, so the first word stays.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = word;
        }
    }
    // Counted over the whole list, not the sample, and sent to the error stream, so that the
    // output holds only figures.
    const std::size_t hits = EntrySearch::find(doc.entries(), rows, best).size();
    err << "search text \"" << QString::fromLatin1(best) << "\" finds " << hits << " of "
        << rows.size() << " names\n";
    err.flush();
    return QString::fromLatin1(best);
}

// prompts_.passphrase must be set first, as it answers the passphrase question. On success the
// form is left with the locked list open.
bool Benchmark::lockCopy(TForm1& form, const QString& plain, const QString& copy)
{
    // File > Lock with a passphrase, which writes "<copy>.gpg" and removes the plain copy.
    QFile::remove(copy);
    if (!QFile::copy(plain, copy) || !form.OpenList(copy))
        return false;
    settle();
    form.controller().lockWithPassphrase();
    settle();
    return form.document().locking().isLocked() && !QFileInfo::exists(copy) &&
           QFileInfo::exists(LockedFile::lockedName(copy));
}

// The time includes asking for the passphrase, which the prompts answer at once, and the
// decryption. The row count must equal the plain open's, so a partial load fails.
double Benchmark::timeOpenLocked(TForm1& form, const QString& path)
{
    QElapsedTimer clock;
    clock.start();
    if (!form.OpenList(path))
        return -1;
    settle();
    const double ms = elapsedMs(clock);
    return form.document().locking().isLocked() &&
                   form.document().entryList().rowCount() == entries_
               ? ms
               : -1;
}

// Opens the list afresh, stores the given number of changes, locks the open list and times only
// the unlock. With changes above 0 the list must not be empty, since the row is a remainder by its
// count.
double Benchmark::timeUnlock(TForm1& form, const QString& locked, int changes)
{
    if (timeOpenLocked(form, locked) < 0)
        return -1;
    ListDocument& doc = form.document();
    // A fixed start makes each run change the same entries in the same order, so the journal's
    // content does not vary between runs.
    std::uint64_t randomState = 0x5eed;
    for (int i = 0; i < changes; ++i) {
        const EntryId id = doc.entryList().entryAt(
            int((nextRandom(randomState) >> 33) % std::uint64_t(doc.entryList().rowCount())));
        EntryRecord record = doc.readEntry(id);
        doc.storeEntry(id, EntryRecord(record.serial(), "Waiting " + QByteArray::number(i),
                                       record.os(), record.version()));
    }
    ListLock& listLock = form.listLock();
    listLock.lock();
    settle();
    // This lock is not the one document().locking() tells of: that one already holds while the
    // encrypted list is open and readable, this one only between lock() and unlock().
    if (!listLock.isLocked())
        return -1;
    QElapsedTimer clock;
    clock.start();
    if (listLock.unlock(SecretText(prompts_.passphrase)) != ListLock::Outcome::Unlocked)
        return -1;
    settle();
    const double ms = elapsedMs(clock);
    // All rows must be back, and the edited mark must match: set if changes were waiting, clear if
    // there were none. A lost journal would show up here.
    return doc.entryList().rowCount() == entries_ && doc.Edited() == (changes > 0) ? ms : -1;
}

// Takes run()'s two lambdas, so locked figures follow the same rules for skipping, repeating and
// printing. The ratios are for reading only: they are printed but do not change the result.
bool Benchmark::runLocked(TForm1& form, const QString& programDir, const QString& target,
                          const Measure& measure, const Figure& figure)
{
    static const QStringList Names{QStringLiteral("open_locked"), QStringLiteral("save_locked"),
                                   QStringLiteral("unlock"),      QStringLiteral("unlock_changes"),
                                   QStringLiteral("gpg_decrypt"), QStringLiteral("gpg_symmetric")};
    // With none of these figures wanted, no GnuPG home is made and no list is locked.
    if (!only_.isEmpty() && std::none_of(Names.begin(), Names.end(),
                                         [&](const QString& f) { return only_.contains(f); }))
        return true;
    // GnuPG in a home of the bench's own, whose agent goes with the bench: the user's keys
    // and agent are never asked.
    const QString home = QDir(programDir).filePath(QStringLiteral("gnupg"));
    if (!QDir().mkpath(home) ||
        !QFile::setPermissions(home, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner))
        return false;
    // A null array means the variable was unset, an empty one that it was set to nothing; the
    // restore at the end depends on the difference.
    const QByteArray oldHome = qgetenv("GNUPGHOME");
    // Child processes inherit this, so it has to be set before the first gpg starts.
    qputenv("GNUPGHOME", QFile::encodeName(home));
    prompts_.passphrase = "bench passphrase";

    // The list's bytes as the plain save writes them, which the locked file holds and gpg
    // encrypts; the locked one made as File > Lock with a passphrase makes it.
    const QString plain = target + QStringLiteral("-plain.nrq");
    const QString copy = target + QStringLiteral("-copy.nrq");
    const QString locked = LockedFile::lockedName(copy);
    const QString savedAgain = target + QStringLiteral("-again.nrq.gpg");
    const QString gpgOut = target + QStringLiteral("-gpg.nrq.gpg");
    // The order counts: the plain save needs the open list, and lockCopy() copies the file that
    // save wrote. Each part runs only if the one before it worked.
    bool ok =
        form.OpenList(listPath_) && timeSaveAs(form, plain) >= 0 && lockCopy(form, plain, copy);
    if (!ok)
        prompts_.lastMessage.prepend(QStringLiteral("locking failed: "));
    // Stays negative on failure, and is also negative when skipped; the tests for >= 0 below then
    // leave out the ratios built on it.
    double openLocked = -1;
    if (ok) {
        openLocked = measure("open locked", [&] { return timeOpenLocked(form, locked); });
        ok = figure("open_locked_ms", openLocked, 1);
        // For example, a plain open of 200 ms, a decryption of 300 ms and a locked open of 600 ms
        // give 600 / (200 + 300) = 1.20.
        const double gpgDecrypt = measure("gpg decrypt", [&] {
            return timeGpg({QStringLiteral("--decrypt"), locked});
        });
        ok = figure("gpg_decrypt_ms", gpgDecrypt, 1) && ok;
        // The goal: the plain open and gpg's decryption, and no more than 30% on top.
        if (openLocked >= 0 && gpgDecrypt >= 0 && openMs_ >= 0)
            figure("open_locked_ratio", openLocked / (openMs_ + gpgDecrypt), 2);

        // Save as of the open locked list writes it locked again.
        const double saveLocked =
            timeOpenLocked(form, locked) < 0
                ? -1
                : measure("save locked", [&] { return timeSaveLocked(form, savedAgain); });
        ok = figure("save_locked_ms", saveLocked, 1) && ok;
        const double gpgSymmetric = measure("gpg symmetric", [&] {
            // Removed first, so that each run creates the file instead of replacing one.
            QFile::remove(gpgOut);
            return timeGpg(
                {QStringLiteral("--symmetric"), QStringLiteral("--output"), gpgOut, plain});
        });
        ok = figure("gpg_symmetric_ms", gpgSymmetric, 1) && ok;
        if (saveLocked >= 0 && gpgSymmetric >= 0 && saveMs_ >= 0)
            figure("save_locked_ratio", saveLocked / (saveMs_ + gpgSymmetric), 2);

        // Unlocking, without unsaved changes and with a session's worth of them waiting in
        // the sealed journal, which the unlock makes again (unlock_changes).
        const double unlock = measure("unlock", [&] { return timeUnlock(form, locked, 0); });
        ok = figure("unlock_ms", unlock, 1) && ok;
        if (unlock >= 0 && openLocked >= 0)
            figure("unlock_ratio", unlock / openLocked, 2);
        const double unlockChanges =
            measure("unlock changes", [&] { return timeUnlock(form, locked, WaitingChanges); });
        ok = figure("unlock_changes_ms", unlockChanges, 1) && ok;
        if (unlockChanges >= 0 && openLocked >= 0)
            figure("unlock_changes_ratio", unlockChanges / openLocked, 2);
    }
    // Runs after a failure too; removing a file that was not made does nothing.
    for (const QString& file : {plain, copy, locked, savedAgain, gpgOut})
        QFile::remove(file);
    // Must come before GNUPGHOME is restored: gpgconf finds the agent through it, and would
    // otherwise stop the user's.
    QProcess::execute(QStringLiteral("gpgconf"),
                      {QStringLiteral("--kill"), QStringLiteral("gpg-agent")});
    if (oldHome.isNull())
        qunsetenv("GNUPGHOME");
    else
        qputenv("GNUPGHOME", oldHome);
    return ok;
}

// Returns 2 when the bench cannot be set up, 1 when the list cannot be opened or a figure failed,
// and 0 when all wanted figures succeeded. A failed step does not stop the ones after it.
int Benchmark::run(QTextStream& out, QTextStream& err)
{
    if (!QFileInfo(listPath_).isFile()) {
        err << "no list file at " << listPath_ << '\n';
        return 2;
    }
    // Declared before the form, so the folder, with the backups and GnuPG home made in it, is
    // deleted only after the form is gone.
    QTemporaryDir programDir;
    if (!programDir.isValid()) {
        err << "cannot make a program folder: " << programDir.errorString() << '\n';
        return 2;
    }
    {
        // The file type counts as registered, so the desktop is left alone.
        QFile ini(programDir.filePath(QStringLiteral("Numira.ini")));
        if (!ini.open(QIODevice::WriteOnly) || ini.write("[Main]\nReggedFileTypes=1\n") < 0) {
            err << "cannot write " << ini.fileName() << '\n';
            return 2;
        }
    }
    // Save as writes a new file in the list's own folder.
    QString target;
    {
        // The temporary file proves that the folder can be written to and finds an unused name. It
        // is deleted at the end of this block, and the name alone lives on as the start of the
        // other files' names.
        QTemporaryFile reserve(QFileInfo(listPath_).absolutePath() +
                               QStringLiteral("/numira-bench-XXXXXX.nrq"));
        if (!reserve.open()) {
            err << "cannot write in the list's folder: " << reserve.errorString() << '\n';
            return 2;
        }
        target = reserve.fileName();
    }

    // No list is named in the arguments here, unlike in showFirstRows(): the steps open it
    // themselves, under the clock.
    AppEnvironment env;
    env.programDir = programDir.path() + QLatin1Char('/');
    env.locations = FileLocations::inOneFolder(programDir.path());
    env.programPath = programDir.filePath(QStringLiteral("numira"));
    TForm1 form(env, prompts_);
    form.FormActivate();
    form.show();
    settle();

    // A figure's name without "_ms"; a step's name with "_" for its spaces.
    const auto wanted = [&](QString name) {
        // Both forms meet in one name: the step "save backup" and the figure "save_backup_ms"
        // become "save_backup".
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        if (name.endsWith(QLatin1String("_ms")))
            name.chop(3);
        return only_.isEmpty() || only_.contains(name);
    };
    // Differs from the -1 of a failure, so that figure can pass over a skipped step in silence
    // while a failed one counts against the run.
    constexpr double Skipped = -2;
    // Stops at the first failing run and reports the window's status and last message, so a median
    // is taken only when all runs worked.
    const auto measure = [&](const char* name, const std::function<double()>& once) {
        if (!wanted(QString::fromLatin1(name)))
            return Skipped;
        std::vector<double> times;
        for (int i = 0; i < runs_; ++i) {
            const double ms = once();
            if (ms < 0) {
                err << name << " failed: " << form.statusText() << ' ' << prompts_.lastMessage
                    << '\n';
                return -1.0;
            }
            times.push_back(ms);
        }
        return median(times);
    };
    // A skipped step prints nothing and counts as success. A failed one is still printed, as -1,
    // and gives false. The flush lets a reader of the output see each figure as soon as it is
    // ready.
    const auto figure = [&](const char* name, double value, int decimals) {
        if (value == Skipped)
            return true;
        out << name << '=' << QString::number(value, 'f', decimals) << '\n';
        // Being set is enough, whatever the value. The extra lines show this process's resident
        // memory after each figure, read from Linux's /proc.
        if (qEnvironmentVariableIsSet("BENCH_RSS")) {
            QFile st(QStringLiteral("/proc/self/status"));
            st.open(QIODevice::ReadOnly);
            for (const QByteArray& l : st.readAll().split('\n'))
                if (l.startsWith("RssAnon") || l.startsWith("RssFile"))
                    out << "  " << l.simplified() << '\n';
            out << "  peak " << peakRssMb() << '\n';
        }
        out.flush();
        return value >= 0;
    };

    double open = measure("open", [&] { return timeOpen(form); });
    // Every other step works on the open list.
    if (open == Skipped && timeOpen(form) < 0) {
        err << "open failed: " << form.statusText() << ' ' << prompts_.lastMessage << '\n';
        return 1;
    }
    // The count that the import and locked steps check their results against.
    entries_ = form.document().entryList().rowCount();
    out << "entries=" << entries_ << '\n' << "bytes=" << QFileInfo(listPath_).size() << '\n';
    openMs_ = open;
    bool ok = figure("open_ms", open, 1);
    // figure stands left of && here and below, so a step runs and prints even when an earlier one
    // has failed.
    ok = figure("first_rows_ms",
                measure("first rows", [&] { return timeFirstRows(programDir.path()); }), 1) &&
         ok;

    // One state serves the show, type-ahead, paint and Apply steps in turn, so leaving one of them
    // out changes which rows the later ones draw.
    std::uint64_t randomState = ListGenerator::DefaultStart;
    ok = figure("show_ms", measure("show", [&] { return timeShow(form, randomState); }), 3) && ok;

    ok = figure("sort_ms", measure("sort", [&] { return timeSort(form); }), 1) && ok;
    // Three runs go descending, ascending, descending, so one more click is due; after an even
    // number the order is already back. The saves and exports below write the rows in this order.
    if (runs_ % 2 && wanted(QStringLiteral("sort")))
        form.ListView1ColumnClick(0); // back to the open's ascending order
    settle();

    if (wanted(QStringLiteral("search")) || wanted(QStringLiteral("search_all"))) {
        const QString text = chooseSearchText(form, err);
        form.btnSearchClick();
        form.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setEditText(text);
        ok = figure("search_ms", measure("search", [&] { return timeSearch(form); }), 1) && ok;
        // The same text in every field of every entry, from the working copy's bytes.
        auto* allFields = form.findChild<QCheckBox*>(QStringLiteral("CheckAllFields"));
        allFields->setChecked(true);
        ok = figure("search_all_ms", measure("search_all", [&] { return timeSearch(form); }), 1) &&
             ok;
        allFields->setChecked(false);
        form.btnSearchClick();
        settle();
    }

    // Kept for the ratio of the locked save. From here on the open document is the copy at target,
    // which the backup step relies on.
    saveMs_ = measure("save", [&] { return timeSaveAs(form, target); });
    ok = figure("save_ms", saveMs_, 1) && ok;
    // The versions go to a folder of the bench's own, not beside the user's list.
    form.document().setBackupSettings(
        {programDir.filePath(QStringLiteral("backups")), BackupSettings::DefaultCount});
    ok = figure("save_backup_ms", measure("save backup", [&] { return timeSaveWithBackup(form); }),
                1) &&
         ok;
    QFile::remove(target);

    // Exports write the rows in the open's order, like Save as; the CSV is imported below.
    const QString csv = target + QStringLiteral(".csv");
    const QString json = target + QStringLiteral(".json");
    ok = figure("export_csv_ms", measure("export csv", [&] { return timeExport(form, csv); }), 1) &&
         ok;
    // JSON has a size of its own, so it must not be compared with the CSV's.
    exportedBytes_ = -1;
    ok = figure("export_json_ms", measure("export json", [&] { return timeExport(form, json); }),
                1) &&
         ok;
    QFile::remove(json);
    // The spreadsheets and KeePass XML are written by the core, as Export does, and
    // imported below.
    const QString xlsx = target + QStringLiteral(".xlsx");
    const QString ods = target + QStringLiteral(".ods");
    const QString kdbxml = target + QStringLiteral(".xml");
    ok = figure("export_xlsx_ms",
                measure("export xlsx",
                        [&] { return timeExportFile(form, xlsx, EntryWriter::Format::Xlsx); }),
                1) &&
         ok;
    ok = figure("export_ods_ms",
                measure("export ods",
                        [&] { return timeExportFile(form, ods, EntryWriter::Format::Ods); }),
                1) &&
         ok;
    ok = figure(
             "export_kdbxml_ms",
             measure("export kdbxml",
                     [&] { return timeExportFile(form, kdbxml, EntryWriter::Format::KeePassXml); }),
             1) &&
         ok;

    ok =
        figure("sort_column_ms", measure("sort column", [&] { return timeSortColumn(form); }), 1) &&
        ok;
    // The turn starts from rows sorted by Company, the other way round.
    if (wanted(QStringLiteral("turn_column")) && !wanted(QStringLiteral("sort_column")))
        timeSortColumn(form);
    ok =
        figure("turn_column_ms", measure("turn column", [&] { return timeTurnColumn(form); }), 1) &&
        ok;
    // The type-ahead is timed over rows sorted by Company, ascending.
    if (columnAscending_ &&
        (wanted(QStringLiteral("typeahead")) || wanted(QStringLiteral("paint_rows"))))
        timeTurnColumn(form);
    ok = figure("typeahead_ms",
                measure("typeahead", [&] { return timeTypeAhead(form, randomState); }), 3) &&
         ok;
    // Shows all columns, so that the paint figure covers the fullest rows.
    for (QAction* column : form.columnActions())
        column->setChecked(true);
    ok = figure("paint_rows_ms",
                measure("paint rows", [&] { return timePaintRows(form, randomState); }), 3) &&
         ok;

    // Imports reopen the list, which puts it back in name order.
    ok = figure("import_ms", measure("import", [&] { return timeImport(form, listPath_); }), 1) &&
         ok;
    ok = figure("import_csv_ms", measure("import csv", [&] { return timeImport(form, csv); }), 1) &&
         ok;
    QFile::remove(csv);
    ok = figure("import_xlsx_ms", measure("import xlsx", [&] { return timeImport(form, xlsx); }),
                1) &&
         ok;
    ok = figure("import_ods_ms", measure("import ods", [&] { return timeImport(form, ods); }), 1) &&
         ok;
    ok = figure("import_kdbxml_ms",
                measure("import kdbxml", [&] { return timeImport(form, kdbxml); }), 1) &&
         ok;
    // These had to stay until their imports were timed.
    for (const QString& written : {xlsx, ods, kdbxml})
        QFile::remove(written);

    // Last of the plain figures: the Applies leave the list edited.
    ok = figure("apply_record_ms",
                measure("apply record", [&] { return timeApplyRecorded(form, randomState); }), 3) &&
         ok;

    // Comes last because it opens and locks other files in the same form, and because its ratios
    // need openMs_ and saveMs_ from the plain steps.
    ok = runLocked(form, programDir.path(), target, measure, figure) && ok;

    // Covers the whole run in this process, and its result does not count towards the exit code.
    figure("peak_rss_mb", peakRssMb(), 1);
    form.close();
    return ok ? 0 : 1;
}
