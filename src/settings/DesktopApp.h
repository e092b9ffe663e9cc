#pragma once

#include <QString>
#include <QStringList>

// The program as the desktop knows it. One application id names its desktop entry, its
// icon and its AppStream metainfo, alike for an installed program (a package or
// `cmake --install`) and for the per-user registration that a program run from a build
// or a portable folder writes at its first start.
namespace DesktopApp {
// "example.quarvel.Numira": the maker's domain in reverse.
QString id();
// id() + ".desktop"
QString desktopFileName();
// The key ("X-Numira-PerUser=true") that marks a desktop entry written by the per-user
// registration, so that it is never taken for an installed program's.
QString perUserMark();

// The folders the desktop searches for data, in its order: $XDG_DATA_HOME, then
// $XDG_DATA_DIRS, each with its default when unset.
QStringList dataFolders();

// The first file <folder>/applications/<id>.desktop over `folders`, in order, that has
// no per-user mark; empty when there is none. An entry that cannot be read counts as
// installed: writing a second one beside it would only compete with it.
QString installedEntry(const QStringList& folders);

// Whether the list-file type still needs the per-user registration: not when an
// installed program's desktop entry is found in `folders` (its package registered the
// type already, with the program on the search path).
bool needsPerUserRegistration(const QStringList& folders = dataFolders());
} // namespace DesktopApp
