#pragma once

#include "BenchPrompts.h"
#include "exchange/EntryWriter.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cstdint>
#include <functional>
#include <vector>

class TForm1;

// Drives the library and the real main window, offscreen, over one list file and
// prints one figure a line as name=value. Each timed figure is the median of several
// runs; the window is asked to process its pending events before a run's clock stops,
// so a figure includes what the view does with the change.
class Benchmark
{
public:
    // only: the figures to take (names without "_ms"); empty, every figure. Some steps
    // build on an earlier one: save_backup on save, import_csv on export_csv.
    Benchmark(QString listPath, int runs, QStringList only = {});

    // Returns the process exit code; figures go to out, notes and failures to err.
    int run(QTextStream& out, QTextStream& err);

    // The child's half of first_rows: the program's window started as the program starts,
    // with the list as its argument and its files in programDir; prints a line once the
    // entry list has painted rows, then closes. Returns the exit code.
    static int showFirstRows(const QString& programDir, const QString& listPath);

private:
    // Each returns milliseconds, or a negative value when the window did not do it.
    double timeOpen(TForm1& form);
    // From the start of a second process, the program as a user starts it with the list as
    // its argument, to the first painted rows of its entry list.
    double timeFirstRows(const QString& programDir);
    double timeShow(TForm1& form, std::uint64_t& randomState);
    double timeSort(TForm1& form);
    double timeSearch(TForm1& form);
    // File > Save as to target, timed up to the window's being idle again.
    double timeSaveAsOnly(TForm1& form, const QString& target);
    double timeSaveAs(TForm1& form, const QString& target);
    // Save as of the open locked list, which writes it locked again (with a passphrase).
    double timeSaveLocked(TForm1& form, const QString& target);
    // gpg itself over the same bytes: the passphrase goes through a pipe, never as an
    // argument; the bench's own GnuPG home, as the window's open and save run in.
    double timeGpg(const QStringList& arguments);
    // Copies the plain list and locks the copy as File > Lock with a passphrase does.
    bool lockCopy(TForm1& form, const QString& plain, const QString& copy);
    double timeOpenLocked(TForm1& form, const QString& path);
    // The locked list opened, `changes` Applies made (waiting in its sealed journal), File >
    // Lock now; timed: Unlock with the passphrase up to the rows shown, the changes made again.
    double timeUnlock(TForm1& form, const QString& locked, int changes);
    // The locked figures: open, save, unlock, each beside gpg's own time.
    using Measure = std::function<double(const char*, const std::function<double()>&)>;
    using Figure = std::function<bool(const char*, double, int)>;
    bool runLocked(TForm1& form, const QString& programDir, const QString& target,
                   const Measure& measure, const Figure& figure);
    // Save over the list's own file, which keeps the version it replaces first.
    double timeSaveWithBackup(TForm1& form);
    // One Apply, recorded for recovery; the mean of many.
    double timeApplyRecorded(TForm1& form, std::uint64_t& randomState);
    // Imports source (a list or a CSV file) into the freshly opened list.
    double timeImport(TForm1& form, const QString& source);
    double timeExport(TForm1& form, const QString& target);
    // The window's list written in the format by the core, as Export writes it.
    double timeExportFile(TForm1& form, const QString& target, EntryWriter::Format format);
    // A sort of the entry list by Company (ascending and descending in turn), in the core,
    // from name order (put back untimed before each).
    double timeSortColumn(TForm1& form);
    // A sort by Company, the other way round from the last one (ascending and descending
    // in turn): after a sort by Company, the rows turn round.
    double timeTurnColumn(TForm1& form);
    // Finding the next row by a typed prefix of one and of three letters, per key typed in
    // the entry list and the row shown, over rows sorted by Company.
    double timeTypeAhead(TForm1& form, std::uint64_t& randomState);
    // One screen of rows drawn with every column shown, at a random place.
    double timePaintRows(TForm1& form, std::uint64_t& randomState);
    QString chooseSearchText(TForm1& form, QTextStream& err) const;

    QString listPath_;
    int runs_;
    QStringList only_;
    BenchPrompts prompts_;
    qsizetype entries_ = 0;
    qint64 savedBytes_ = -1;
    qint64 exportedBytes_ = -1;
    bool columnAscending_ = true;
    // The plain figures of this run, which the locked ones are set beside.
    double openMs_ = -1;
    double saveMs_ = -1;
};
