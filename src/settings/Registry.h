#pragma once

#include <QString>

// The operations the file-type registration uses: a tree of keys named by paths of
// backslash-separated names, each key with a default text value. Key names compare
// without regard to letter case. At most one key is open at a time.
class Registry
{
public:
    enum class Root { ClassesRoot };

    Registry() = default;
    virtual ~Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;
    Registry(Registry&&) = delete;
    Registry& operator=(Registry&&) = delete;

    virtual void chooseRoot(Root root) = 0;
    // Opens the key, creating it when missing, and closes the key open before. A path
    // that begins with "\" starts at the root; any other starts at the open key, or at
    // the root when none is open.
    virtual void openKey(const QString& path) = 0;
    // Sets the open key's default value; raises FileError when it cannot be stored.
    virtual void setDefaultValue(const QString& value) = 0;
    virtual void closeKey() = 0;
    // Puts in place what the values set describe, all of it or none: raises FileError
    // when a part cannot be put in place, and then nothing of it stays.
    virtual void commit() = 0;
    // Ends the access; the key still open is closed.
    virtual void release() = 0;

    // The full path ("\a\b") that openKey(path) names while the key openPath is open
    // (empty: none is open); the root itself is "\". Empty names are dropped.
    static QString resolveKeyPath(const QString& openPath, const QString& path);
};
