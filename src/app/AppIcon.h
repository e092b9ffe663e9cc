#pragma once

#include <QByteArray>
#include <QIcon>

// The program's own icon: a list card with a key, drawn so that no image plugin is
// needed, and the same design as SVG for the desktop's icon theme.
namespace AppIcon {
QIcon icon();
QByteArray png(int size);
QByteArray svg();
// The locked list file's icon for the desktop (SVG): a list card with a lock.
QByteArray lockedListSvg();
} // namespace AppIcon
