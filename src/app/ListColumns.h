#pragma once

#include <QAction>
#include <QObject>

#include <array>

class EntryListView;
class SettingsFile;

// The columns of the two lists: one checkable action per column that can be hidden
// (Company, OS, Version, Serial; Program is always shown), offered in each header's
// context menu and meant for a View menu too. Hiding or showing a column does so in both
// lists. restore and store keep the choice and each list's column widths in the
// settings file; a stored value that does not read as expected is passed over. Made once
// the lists have their models.
class ListColumns : public QObject
{
    Q_OBJECT
public:
    ListColumns(EntryListView& entries, EntryListView& results, QObject* parent = nullptr);

    // The actions in column order, named actionColumnCompany, actionColumnOS, ...
    QList<QAction*> actions() const;
    QAction* action(int section) const;

    // Failures of the settings file raise FileError.
    void restore(const SettingsFile& settings);
    void store(SettingsFile& settings) const;

private:
    void show(int section, bool shown);

    std::array<EntryListView*, 2> views_;
    std::array<QAction*, 5> actions_{}; // by section; none for Program
};
