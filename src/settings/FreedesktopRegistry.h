#pragma once

#include "settings/Registry.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// Registers the list-file type with a freedesktop desktop, for the current user, by
// turning the registry keys of a file type into their desktop counterparts under
// $XDG_DATA_HOME and $XDG_CONFIG_HOME. Each key prepares its files in memory:
//   "\.<ext>"                          remembers which type key the extension belongs to
//   "\<type>"                          mime/packages/numira.xml (comment, glob *.<ext>,
//                                      the list identifier at offset 0)
//   "\<type>\DefaultIcon"              the program and list icons under icons/hicolor
//   "\<type>\Shell"                    remembers the default verb
//   "\<type>\Shell\<verb>\Command"     applications/<id>.desktop (DesktopApp), marked as
//                                      per-user, and the default handler in mimeapps.list
// Other keys have no counterpart and are accepted without effect. commit() writes them
// all or none: a file that cannot be written raises FileError naming it, and the files
// written before it are put back as they were. The desktop caches are then rebuilt with
// update-mime-database and update-desktop-database when installed.
//
// A program path that a desktop entry's Exec key cannot carry so that every desktop
// starts it (a "%", "=", a control character, bytes that are no UTF-8) is reached
// through a launcher instead: a symbolic link <data>/<id>/numira to the program.
class FreedesktopRegistry : public Registry
{
public:
    // The icons' bytes, PNG at 48x48 and SVG; either may be empty. programFile: the
    // program's path as the file system's bytes, the launcher's target, for a path that
    // a QString cannot hold exactly; empty: the path of the command key's value.
    // lockedSvg: the locked list's own icon (SVG); empty, it gets the program's PNG.
    explicit FreedesktopRegistry(QByteArray iconPng = {}, QByteArray iconSvg = {},
                                 QByteArray programFile = {}, QByteArray lockedSvg = {});

    void chooseRoot(Root root) override;
    void openKey(const QString& path) override;
    void setDefaultValue(const QString& value) override;
    void closeKey() override;
    void commit() override;
    void release() override;

    // Where the launcher goes when the program path needs one.
    QString launcherPath() const;

    // The program as the first argument of a desktop entry's Exec key, quoted and
    // escaped; nothing when the path holds "=", "%", a control character such as a line
    // break, or U+FFFD (bytes that were no UTF-8), which Exec cannot carry to every
    // desktop: GLib-based ones drop an entry whose program path holds "%%".
    static std::optional<QString> execProgram(const QString& program);

    // mimeapps.list with "<mimeType>=<desktopId>;" as the only default for the type
    // in [Default Applications]; every other line stays as it was.
    static QByteArray withDefaultApplication(const QByteArray& mimeapps, const QString& mimeType,
                                             const QString& desktopId);

private:
    // A file that commit() puts in place: bytes, or a symbolic link to linkTarget.
    struct Pending
    {
        QString path;
        QByteArray bytes;
        bool isLink = false;
    };

    void prepareMimePackage(const QString& extension, const QString& comment);
    void prepareIcons();
    void prepareDesktopEntry(const QString& command);
    void prepareDefaultApplication();
    void prepare(const QString& path, QByteArray bytes, bool isLink = false);
    QString dataPath(const QString& relative) const;
    void rebuildCaches() const;

    QByteArray iconPng_;
    QByteArray iconSvg_;
    QByteArray lockedSvg_;
    QByteArray programFile_;
    QList<Pending> pending_;
    QString dataHome_;
    QString configHome_;
    QString openPath_;                        // empty: no key is open
    QHash<QString, QString> extensionOfType_; // lower-case type key name -> extension
    QHash<QString, QString> verbOfType_;      // lower-case type key name -> default verb
};
