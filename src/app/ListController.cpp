#include "app/ListController.h"

#include "app/FileFilters.h"
#include "app/LeftoverSave.h"
#include "entries/NameOrder.h"
#include "exchange/DocumentExchange.h"
#include "exchange/ExchangeFormat.h"
#include "exchange/LockedExport.h"
#include "format/Cp1252.h"
#include "format/FileError.h"
#include "format/FilePaths.h"
#include "format/LockedFile.h"
#include "format/RegularFile.h"
#include "settings/SettingsFile.h"
#include "storage/EntryAppender.h"
#include "storage/ListSaver.h"
#include "storage/WorkingCopySweep.h"
#include "ui/UserPrompts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {
// Whether the file is a locked list: so named, or an OpenPGP message whatever its name.
bool isLocked(const QString& path)
{
    if (LockedFile::hasLockedName(path))
        return true;
    QFile file(path);
    try {
        RegularFile::openForReading(file);
    } catch (const FileError&) {
        return false; // the open says why
    }
    return LockedFile::looksLocked(file.read(8192));
}

} // namespace

ListController::ListController(QString programDir, const FileLocations& locations,
                               UserPrompts& prompts, QObject* parent)
    : QObject(parent), prompts_(prompts), passphrases_(prompts), programDir_(std::move(programDir)),
      settingsPath_(locations.settingsFile()),
      document_(std::make_unique<ListDocument>(locations.stateFolder())),
      recentPaths_(new QStringListModel(this))
{
    // Add and the imports sort the entry list by name once they are done.
    document_->setSortedAfterAppends(true);
    prompts_.useSettings(settingsPath_);
}

ListController::~ListController()
{
    // Does nothing when finish has already run. Otherwise the settings are written now, so what
    // setAlsoSave was given must still be callable.
    finish();
}

void ListController::setPathText(const QString& text)
{
    // Only stored, with no signal back, since the text comes from the box itself; showPath is the
    // way to change what the box shows.
    pathText_ = text;
}

void ListController::showPath(const QString& text)
{
    pathText_ = text;
    emit pathTextShown(text);
}

void ListController::beginBusy()
{
    // A depth rather than a flag, so that isBusy stays true until the outermost operation has
    // ended. It changes before the signal, so a slot that asks isBusy sees the new state.
    ++busyDepth_;
    emit busyChanged(true);
}

void ListController::endBusy()
{
    --busyDepth_;
    emit busyChanged(false);
}

bool ListController::run(const std::function<void()>& operation, const QString& statusLead,
                         const QString& messageLead)
{
    // True means only that nothing was thrown. An operation that ends early for another reason,
    // such as a wrong identifier, has to tell its caller through a variable of its own.
    try {
        operation();
        return true;
    } catch (const FileError& e) {
        emit failed(e.reason(), e.file(), e.message(), statusLead, messageLead);
    } catch (const std::exception& e) {
        // Anything else that fails (memory, for one) has no file to name.
        const QString reason = QString::fromLocal8Bit(e.what());
        // There is no separate sentence for such an error, so its text serves as both reason and
        // sentence.
        emit failed(reason, QString(), reason, statusLead, messageLead);
    }
    return false;
}

Progress ListController::progressWithEvents()
{
    return [this](int percent) {
        emit progressChanged(percent);
        QCoreApplication::processEvents();
    };
}

// ---------------------------------------------------------------- start-up, opening, New

void ListController::openAtStart(const QStringList& arguments)
{
    if (!arguments.isEmpty()) {
        const QString& first = arguments.constFirst();
        if (RegularFile::exists(first))
            openList(QFileInfo(first).absoluteFilePath());
        else
            setStatus(tr("There is no file %1").arg(first));
        return;
    }
    if (FilePaths::namesFile(pathText_)) {
        openList(pathText_);
        return;
    }
    const QString defaultList = programDir_ + QStringLiteral("Numira.nrq");
    if (FilePaths::namesFile(defaultList)) {
        recentPaths_->insertRows(0, 1);
        recentPaths_->setData(recentPaths_->index(0), defaultList);
        showPath(defaultList);
        openList(defaultList);
        return;
    }
    newList();
}

ListController::SaveAnswer ListController::askToSaveChanges(Leaving leaving)
{
    // NotSaved stands for three cases: no list open, nothing to ask about, and the answer No.
    // Callers may go on after each of them.
    if (!document_->FileOpen())
        return SaveAnswer::NotSaved;
    // An unedited, untitled list is thus asked about when the window closes but not when another
    // list is opened.
    const bool closing = leaving == Leaving::ForClosing;
    // A list never saved under a name of the user's choice is offered at closing.
    if (!document_->Edited() && !(closing && document_->Untitled()))
        return SaveAnswer::NotSaved;
    const auto answer = prompts_.askYesNoCancel(
        tr("%1 has been edited.\nSave changes?").arg(document_->CurrentPath()));
    if (answer == UserPrompts::Answer::Cancel)
        return SaveAnswer::Cancelled;
    if (answer == UserPrompts::Answer::No)
        return SaveAnswer::NotSaved;
    // Dismissing the file dialog of saveAs also counts as a failed save, so it cancels the
    // closing.
    const bool saved = closing && document_->Untitled() ? saveAs() : saveList();
    // Nothing may be lost: a failed save keeps the list as it is.
    return saved ? SaveAnswer::Saved : SaveAnswer::Cancelled;
}

bool ListController::openList(const QString& path)
{
    if (isBusy() || !askToApply() ||
        askToSaveChanges(Leaving::ForAnotherList) == SaveAnswer::Cancelled)
        return false;
    if (!isLocked(path))
        run([&] { LeftoverSave::offer(path, document_->backupSettings(), prompts_); }, tr("Error"));
    bool opened = false;
    bool identifierOk = false;
    {
        BusyScope busy(*this);
        cancelRequested_ = false;
        emit cancellableChanged(true);
        const auto copying = [this](int percent) {
            emit progressChanged(percent);
            QCoreApplication::processEvents();
            return !cancelRequested_;
        };
        emit rowsRebuilding(true);
        opened = run(
            [&] {
                if (isLocked(path)) {
                    setStatus(tr("Unlocking list %1").arg(path));
                    passphrases_.forget();
                    identifierOk = document_->OpenLocked(path, passphrases_);
                } else {
                    setStatus(tr("Copying list %1").arg(path));
                    identifierOk = document_->OpenList(path, copying);
                }
                emit cancellableChanged(false);
                emit panelOutdated();
                // A cancelled copy leaves the open list as it was.
                if (!identifierOk && cancelRequested_ && document_->CurrentPath() != path) {
                    setStatus(tr("Opening %1 cancelled").arg(path));
                    return;
                }
                // Shown and replaced at once, as the open always has done.
                setStatus(tr("Clearing program list..."));
                if (!identifierOk) {
                    // Not read as a list: it is not opened, so nothing is written over it.
                    setStatus(tr("Error loading file - not NRQ file format"));
                    prompts_.showInformation(tr("Identifier %1 is no NRQ file!")
                                                 .arg(Cp1252::decode(document_->Identifier())));
                    return;
                }
                setStatus(tr("Reading entries from list %1").arg(path));
                document_->Scan(progressWithEvents());
                const auto& rows = document_->entryList().rows();
                if (!rows.empty())
                    handOver_.EntryProgram = document_->entries().name(rows.back()).toByteArray();
                setStatus(tr("Sorting list..."));
                sortEntriesAscending();
            },
            tr("Error"));
        emit cancellableChanged(false);
        emit rowsRebuilding(false);
    }
    if (!opened || !identifierOk)
        return false;
    emit progressChanged(100);
    if (document_->locking().isLocked())
        setStatus(tr("%1 program entries found in %2, locked")
                      .arg(document_->EntryCount())
                      .arg(document_->CurrentPath()));
    else
        setStatus(tr("%1 program entries found in %2")
                      .arg(document_->EntryCount())
                      .arg(document_->CurrentPath()));
    return true;
}

void ListController::newList()
{
    if (isBusy() || !askToApply() ||
        askToSaveChanges(Leaving::ForAnotherList) == SaveAnswer::Cancelled)
        return;
    BusyScope busy(*this);
    emit panelOutdated();
    run(
        [&] {
            document_->NewList();
            showPath(document_->CurrentPath());
            // Shown and replaced at once, as New always has done.
            setStatus(tr("Clearing program list..."));
            setStatus(tr("Created new file %1").arg(document_->CurrentPath()));
        },
        tr("Error"));
}

void ListController::load()
{
    if (isBusy() || !askToApply())
        return;
    const QString chosen = prompts_.chooseOpenFile(FileFilters::openList());
    if (chosen.isEmpty())
        return;
    showPath(chosen);
    // A folder, a FIFO or a dangling link is refused by the opening, which says why.
    if (RegularFile::exists(chosen))
        openList(chosen);
    else
        prompts_.showError(tr("Couldn't find file %1").arg(chosen));
}

void ListController::openFromPathBox()
{
    // A copy, because pathText_ can change while the opening handles events and openList takes its
    // path by reference.
    const QString path = pathText_;
    if (!FilePaths::namesFile(path))
        return;
    if (!askToApply()) {
        // Staying with the open list: the box names it again.
        showPath(document_->CurrentPath());
        return;
    }
    openList(path);
}

// ---------------------------------------------------------------- saving

void ListController::addRecentPath(const QString& path)
{
    if (path.isEmpty())
        return;
    // A path already known, in whatever letter case, keeps its place and its spelling.
    for (const QString& known : recentPaths_->stringList())
        if (known.compare(path, Qt::CaseInsensitive) == 0)
            return;
    // Inserting a row can change what the path box shows, so its text is taken first and shown
    // again afterwards.
    const QString text = pathText_;
    recentPaths_->insertRows(0, 1);
    recentPaths_->setData(recentPaths_->index(0), path);
    showPath(text);
}

bool ListController::saveList(bool askIfChangedOnDisk)
{
    const QString path = document_->CurrentPath();
    // Another window or program wrote the file since this one read it: its work would
    // be lost without a word.
    if (askIfChangedOnDisk && document_->listChangedOnDisk() &&
        !prompts_.askYesNo(
            tr("%1 was changed on disk since it was opened. Overwrite it?").arg(path))) {
        setStatus(tr("Not saved: %1 was changed on disk").arg(path));
        return false;
    }
    addRecentPath(path);
    setStatus(tr("Saving changes in file %1").arg(path));
    const auto progress = [this](int percent) { emit progressChanged(percent); };
    const bool saved = run(
        [&] {
            try {
                ListSaver(*document_).Save(path, progress);
            } catch (const BackupError& e) {
                // The version the save would replace cannot be kept: the user decides;
                // No leaves the save failed, with the reason shown.
                if (!prompts_.askYesNo(
                        tr("The backup of %1 could not be written: %2. Save without a backup?")
                            .arg(path, e.reason())))
                    throw;
                ListSaver(*document_).Save(path, progress, ListSaver::Backup::Skip);
            }
        },
        tr("Saving failed"), tr("The list was not saved.\n\n"));
    if (!saved)
        return false;
    document_->rememberListFile();
    document_->markSaved();
    emit listSaved();
    return true;
}

void ListController::save()
{
    if (!document_->FileOpen() || isBusy() || !askToApply())
        return;
    // This has to come before the BusyScope, since saveAs refuses to work while the controller is
    // busy.
    if (document_->Untitled()) {
        saveAs();
        return;
    }
    BusyScope busy(*this);
    saveList();
}

bool ListController::saveAs()
{
    if (!document_->FileOpen() || isBusy() || !askToApply())
        return false;
    QString chosen = prompts_.chooseSaveFile(FileFilters::saveList());
    if (chosen.isEmpty())
        return false;
    // A locked list stays locked, and says so by its name.
    if (document_->locking().isLocked())
        chosen = LockedFile::lockedName(chosen);
    if (QFileInfo::exists(chosen) &&
        !prompts_.askYesNo(tr("File %1 already exists! Overwrite?").arg(chosen)))
        return false;
    const QString oldPath = document_->CurrentPath();
    addRecentPath(oldPath);
    document_->setCurrentPath(chosen);
    // The overwrite question above is the one about this file.
    if (!saveList(false)) {
        // Nothing was written there: the list stays where it was.
        document_->setCurrentPath(oldPath);
        return false;
    }
    showPath(chosen);
    document_->setUntitled(false);
    document_->markSaved();
    emit progressChanged(100);
    setStatus(tr("Saved file as %1").arg(chosen));
    return true;
}

// ---------------------------------------------------------------- adding, importing, exporting

bool ListController::addHandedOver()
{
    return run(
        [&] {
            added_ = NoEntry;
            added_ = EntryAppender(*document_).AddEntry(handOver_);
            sortEntriesAscending();
            setStatus(tr("Successfully added program %1 to list.")
                          .arg(Cp1252::decode(handOver_.EntryProgram)));
        },
        tr("Error"));
}

void ListController::exportRows()
{
    if (!document_->FileOpen() || isBusy() || !askToApply())
        return;
    const bool listLocked = document_->locking().isLocked();
    QString pickedFilter;
    const QString chosen =
        prompts_.chooseExportFile(FileFilters::exportFile(listLocked), pickedFilter);
    if (chosen.isEmpty())
        return;
    // The locked form: a name that says so, or a locked form's filter picked.
    bool locked = LockedExport::wanted(chosen) || FileFilters::isLocked(pickedFilter);
    QString plain = LockedFile::plainName(chosen);
    auto format = FileFilters::formatOf(pickedFilter);
    if (!format)
        format = ExchangeFormat::ofPath(plain);
    if (!format)
        format = EntryWriter::Format::Csv;
    // A name typed without an extension gets the one of its format.
    if (QFileInfo(plain).suffix().isEmpty())
        plain += ExchangeFormat::suffix(*format);
    // A plain export of a locked list gives every serial away: the user chooses.
    if (listLocked && !locked) {
        const int answer =
            prompts_.askChoice(tr("%1. Lock the export as the list is?")
                                   .arg(LockedExport::warning(document_->CurrentPath(), plain)),
                               {tr("Lock the export"), tr("Export unlocked"), tr("Cancel")});
        if (answer != 0 && answer != 1)
            return;
        locked = answer == 0;
    }
    const QString target = locked ? LockedFile::lockedName(plain) : plain;
    if (QFileInfo::exists(target) &&
        !prompts_.askYesNo(tr("File %1 already exists! Overwrite?").arg(target)))
        return;
    run(
        [&] {
            setStatus(tr("Exporting entries to %1").arg(target));
            if (!locked) {
                DocumentExchange::exportRows(*document_, target, *format, progressWithEvents());
            } else if (listLocked) {
                // Locked as the list is; its passphrase is the one held for its saves.
                DocumentExchange::exportRowsLocked(*document_, target, *format,
                                                   document_->locking().lock, passphrases_,
                                                   progressWithEvents());
            } else {
                // A plain list's export locked with a passphrase of its own, not kept.
                WindowPassphrases ask(prompts_);
                DocumentExchange::exportRowsLocked(*document_, target, *format, Lock{true, {}}, ask,
                                                   progressWithEvents());
            }
            emit progressChanged(100);
            setStatus(tr("Exported %1 entries to %2")
                          .arg(document_->entryList().rows().size())
                          .arg(target));
        },
        tr("Error"));
}

void ListController::dropFile(const QString& path)
{
    if (isBusy() || !FilePaths::namesFile(path) || !askToApply())
        return;
    // The extension alone decides: a file in none of the open formats is opened as a list in place
    // of the current one.
    const auto format = ExchangeFormat::ofPath(path);
    if (!format) {
        showPath(path);
        openList(path);
        return;
    }
    // Entries can only be added to an open list; without one the drop has no effect.
    if (document_->FileOpen())
        importEntries(path, *format, ImportFrom::Drop);
}

// ---------------------------------------------------------------- sorting

bool ListController::sortByColumn(int list, int section)
{
    const bool ascending = section == sortSection_[list] ? !sortAscending_[list] : true;
    EntryListModel& rows = list == 0 ? document_->entryList() : document_->resultList();
    const EntryColumn column = EntryListModel::columnAt(section);
    const bool sorted = run(
        [&] {
            if (column == EntryColumn::Program)
                rows.sortByName(ascending);
            else
                document_->sortByColumn(rows, column, ascending);
        },
        tr("Cannot sort the list"));
    if (sorted) {
        sortSection_[list] = section;
        sortAscending_[list] = ascending;
    }
    emit sortShown(list, sortSection_[list], sortAscending_[list]);
    return sorted;
}

void ListController::sortEntriesAscending()
{
    // Noting a descending name sort first makes the toggle come out ascending, whatever the list
    // was sorted by before.
    sortSection_[0] = 0;
    sortAscending_[0] = false;
    toggleSort(0);
}

void ListController::noteResultsAscending()
{
    // Nothing is sorted here: the caller must already have filled the result list in ascending
    // name order.
    sortSection_[1] = 0;
    sortAscending_[1] = true;
    emit sortShown(1, 0, true);
}

int ListController::compareRows(int list, int row1, int row2) const
{
    const EntryListModel& rows = list == 0 ? document_->entryList() : document_->resultList();
    const auto nameAt = [&](int row) {
        // A row that stands for no entry, such as a placeholder, is compared as an empty name.
        const EntryId id = rows.entryAt(row);
        return id == NoEntry ? QByteArrayView() : document_->entries().name(id);
    };
    // Rows sorted by another column are compared by name, as the name sort would.
    const int c = NameOrder::compare(nameAt(row1), nameAt(row2));
    // The sign follows the direction of the latest sort: names that compare as -1 give 1 when the
    // list is descending.
    return sortAscending_[list] ? c : -c;
}

// ---------------------------------------------------------------- settings and closing

QString ListController::settingsPath() const
{
    return settingsPath_;
}

void ListController::loadSettings(const std::function<void(const StoredSettings&)>& alsoApply)
{
    SettingsFile settings(settingsPath());
    run(
        [&] {
            const StoredSettings stored = settings.load();
            // The recent paths go in before the path is shown, because filling the model can
            // change the text of the box.
            recentPaths_->setStringList(SettingsFile::recentPaths(stored));
            showPath(stored.lastFile);
            BackupSettings backups;
            backups.folder = stored.backupFolder;
            // A negative count means that none is stored; the default of BackupSettings then
            // stays.
            if (stored.backupCount >= 0)
                backups.count = stored.backupCount;
            document_->setBackupSettings(backups);
            // Called inside run, so its errors are reported like those of the loading; it is not
            // reached when an earlier step fails.
            if (alsoApply)
                alsoApply(stored);
        },
        QString());
}

void ListController::saveSettings()
{
    SettingsFile settings(settingsPath());
    // Errors are not caught here, so the caller has to be ready for them; finish makes the call
    // through run.
    settings.save(pathText_, recentPaths_->stringList());
    if (alsoSave_)
        alsoSave_(settings);
}

bool ListController::mayClose()
{
    if (!askToApply())
        return false;
    const SaveAnswer answer = askToSaveChanges(Leaving::ForClosing);
    // Cancelled, or the save failed: the window stays open with the list as it is.
    if (answer == SaveAnswer::Cancelled)
        return false;
    // NotSaved also covers a list with nothing to save. After a save the working copy stays until
    // finish removes it.
    if (answer == SaveAnswer::NotSaved)
        document_->DiscardWorkingCopy();
    return true;
}

void ListController::sweepOrphans() noexcept
{
    WorkingCopySweep::run(document_->ProgramDir());
}

void ListController::finish()
{
    if (finished_)
        return;
    finished_ = true;
    run([this] { saveSettings(); }, QString());
    // The list was saved or its changes dropped by the user's answer: this window's
    // working copy goes whatever the list's extension, then those nobody holds. A list set
    // aside keeps its journal: nobody has said what becomes of its changes.
    if (listSetAside_)
        document_->CloseWorkingCopy();
    else
        document_->DiscardWorkingCopy();
    WorkingCopySweep::run(document_->ProgramDir());
}
