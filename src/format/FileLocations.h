#pragma once

#include <QString>
#include <QStringList>

// Where the program keeps its files: the settings file "Numira.ini" in the settings
// folder; working copies, their journals and locks in the state folder. Both paths end
// with a separator.
//
// A program keeps everything in its own folder only when that folder is portable: a
// "portable" file or a "Numira.ini" already stands there and the folder is writable.
// Otherwise settings go to $XDG_CONFIG_HOME/Numira and state to $XDG_STATE_HOME/Numira
// (a variable that is unset, empty or not an absolute path counts as unset: then
// $HOME/.config and $HOME/.local/state). The state folder is no runtime folder, as
// working copies must outlive a power cut. A "Numira.ini" beside an installed program
// (one in an install's program folder, or anywhere under /usr) is no portable marker:
// an older version left it there, and prepare() moves it.
//
// Choosing only looks; nothing is created or written in the program folder, ever,
// except by a portable program.
class FileLocations
{
public:
    // What the chooser reads of the process environment.
    struct Environment
    {
        QString home;
        QString configHome; // XDG_CONFIG_HOME as given
        QString stateHome;  // XDG_STATE_HOME as given
        QString dataHome;   // XDG_DATA_HOME as given: only to find older settings
        static Environment fromProcess();
    };

    // Empty folders: no place chosen yet.
    FileLocations() = default;

    // The places for a program whose file stands in programFolder.
    static FileLocations choose(const QString& programFolder,
                                const Environment& environment = Environment::fromProcess());
    // Everything in folder, as in a portable folder.
    static FileLocations inOneFolder(const QString& folder);

    bool portable() const { return portable_; }
    const QString& settingsFolder() const { return settingsFolder_; }
    const QString& stateFolder() const { return stateFolder_; }
    QString settingsFile() const;

    // The settings an older version left where this one no longer looks (beside an
    // installed program, or in the per-user data folder it used when the program
    // folder was read-only); empty when there are none or the settings file exists.
    const QString& oldSettings() const { return oldSettings_; }

    // Makes both folders (owner only, as XDG asks) and moves oldSettings() to
    // settingsFile(), copying when a rename cannot; an old file that cannot be removed
    // stays, and as the new one now exists it is not read again. Working copies with
    // their journals that an older version left in those places (a crash's unsaved
    // changes) move to the state folder, where the next start offers them; one that a
    // running program holds, or whose name the state folder has, stays. Never throws: a
    // folder that cannot be made shows as the FileError of the first file written in it.
    void prepare() const noexcept;

private:
    QString settingsFolder_;
    QString stateFolder_;
    QString oldSettings_;
    QStringList oldFolders_; // where older versions kept their files
    bool portable_ = false;
};
