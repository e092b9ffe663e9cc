#pragma once

#include "entries/EntryHandOver.h"
#include "storage/EntryAppender.h"
#include "storage/ListDocument.h"
#include "storage/ListImporter.h"
#include "storage/ListSaver.h"

#include <QFile>
#include <QString>

// Changes of every kind made to an open list, one per step, the same way every time, so
// that a list rebuilt after a crash can be compared with one that was never interrupted.
namespace ChangeSteps {

inline QByteArray sampleList(int entries)
{
    QByteArray out = "NRQ";
    for (int i = 0; i < entries; ++i)
        out += "^Program " + QByteArray::number(i) + "~serial " + QByteArray::number(i) +
               "\r\nline 2~Maker " + QByteArray::number(i % 7) + "~Linux~" +
               QByteArray::number(i % 5);
    return out + '\xA8';
}

inline EntryHandOver handOver(const QByteArray& name)
{
    EntryHandOver e;
    e.EntryProgram = name;
    e.EntrySerial = "S-" + name + "\r\nsecond";
    e.EntryCompany = "Company";
    e.EntryOS = "OS";
    e.EntryVersion = "1.0";
    return e;
}

enum class Step {
    Apply,
    Add,
    Import,
    DeleteOne,
    DeleteSeveral,
    Rename,
    Sort,
    SortColumn,
    Undo,
    Redo
};

inline const char* nameOf(Step step)
{
    static const char* names[] = {"apply",          "add",    "import", "delete one",
                                  "delete several", "rename", "sort",   "sort by column",
                                  "undo",           "redo"};
    return names[int(step)];
}

// The steps of the script, in order.
inline std::vector<Step> script()
{
    return {Step::Apply, Step::Add,           Step::DeleteOne, Step::Rename, Step::Import,
            Step::Sort,  Step::DeleteSeveral, Step::Apply,     Step::Undo,   Step::Add,
            Step::Undo,  Step::Redo,          Step::Rename,    Step::Import};
}

// Makes step number n (counting from 0) of the script on the open list. Undo and redo take
// back and make again the change before them, as an undo stack would.
class Runner
{
public:
    Runner(ListDocument& doc, QString importPath, Progress importProgress = {})
        : doc_(doc), importPath_(std::move(importPath)), importProgress_(std::move(importProgress))
    {
    }

    void run(Step step, int n)
    {
        const QByteArray tag = QByteArray::number(n);
        const int rows = doc_.entryList().rowCount();
        switch (step) {
        case Step::Apply:
            doc_.storeEntry(doc_.entryList().entryAt((n * 7) % rows),
                            EntryRecord("applied " + tag, "Applied Co", "Haiku", "v" + tag));
            break;
        case Step::Add:
            EntryAppender(doc_).AddEntry(handOver("Added " + tag));
            break;
        case Step::Import:
            ListImporter(doc_).Import(importPath_, importProgress_);
            break;
        case Step::DeleteOne:
            doc_.removeRows({(n * 3) % rows});
            break;
        case Step::DeleteSeveral:
            doc_.removeRows({1, 2, rows - 1, (n * 5) % rows});
            break;
        case Step::Rename:
            doc_.renameEntry(doc_.entryList().entryAt((n * 11) % rows), "Renamed " + tag);
            break;
        case Step::Sort:
            doc_.entryList().sortByName(n % 2 == 0);
            break;
        case Step::SortColumn:
            doc_.sortByColumn(doc_.entryList(), n % 2 ? EntryColumn::Company : EntryColumn::Version,
                              n % 3 == 0);
            break;
        case Step::Undo:
            if (done_.empty())
                return;
            doc_.undo(done_.back());
            undone_.push_back(done_.back());
            done_.pop_back();
            return;
        case Step::Redo:
            if (undone_.empty())
                return;
            doc_.redo(undone_.back());
            done_.push_back(undone_.back());
            undone_.pop_back();
            return;
        }
        if (step != Step::Sort && step != Step::SortColumn)
            done_.push_back(doc_.lastChange());
    }

private:
    ListDocument& doc_;
    QString importPath_;
    Progress importProgress_;
    std::vector<ListChange> done_;
    std::vector<ListChange> undone_;
};

// The list as a save would write it now, without a backup and without touching the list.
inline QByteArray savedBytes(ListDocument& doc, const QString& path)
{
    ListSaver(doc).Save(path, {}, ListSaver::Backup::Skip);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unsaved>";
    return file.readAll();
}

} // namespace ChangeSteps
