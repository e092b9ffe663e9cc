#pragma once

#include "settings/Registry.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// Registers the list-file type with a freedesktop desktop, for the current user, by
// turning the registry keys of a file type into their desktop counterparts under
// $XDG_DATA_HOME and $XDG_CONFIG_HOME. Each file is written, atomically, at the key
// that completes it, so a failure surfaces at that key:
//   "\.<ext>"                          remembers which type key the extension belongs to
//   "\<type>"                          mime/packages/numira.xml (comment, glob *.<ext>,
//                                      the list identifier at offset 0)
//   "\<type>\DefaultIcon"              the program and list icons under icons/hicolor
//   "\<type>\Shell"                    remembers the default verb
//   "\<type>\Shell\<verb>\Command"     applications/<id>.desktop (DesktopApp), marked as
//                                      per-user, and the default handler in mimeapps.list
// Other keys have no counterpart and are accepted without effect. The desktop caches
// are rebuilt with update-mime-database and update-desktop-database when installed.
class FreedesktopRegistry : public Registry
{
public:
    // The icons' bytes, PNG at 48x48 and SVG; either may be empty.
    explicit FreedesktopRegistry(QByteArray iconPng = {}, QByteArray iconSvg = {});

    void chooseRoot(Root root) override;
    void openKey(const QString& path) override;
    void setDefaultValue(const QString& value) override;
    void closeKey() override;
    void release() override;

    // The program as the first argument of a desktop entry's Exec key, quoted and
    // escaped; nothing when the path holds "=" or a control character such as a line
    // break, which Exec cannot carry safely.
    static std::optional<QString> execProgram(const QString& program);

    // mimeapps.list with "<mimeType>=<desktopId>;" as the only default for the type
    // in [Default Applications]; every other line stays as it was.
    static QByteArray withDefaultApplication(const QByteArray& mimeapps, const QString& mimeType,
                                             const QString& desktopId);

private:
    void writeMimePackage(const QString& extension, const QString& comment);
    void writeIcons();
    void writeDesktopEntry(const QString& command);
    void writeDefaultApplication();
    QString dataPath(const QString& relative) const;

    QByteArray iconPng_;
    QByteArray iconSvg_;
    QString dataHome_;
    QString configHome_;
    QString openPath_;                        // empty: no key is open
    QHash<QString, QString> extensionOfType_; // lower-case type key name -> extension
    QHash<QString, QString> verbOfType_;      // lower-case type key name -> default verb
};
