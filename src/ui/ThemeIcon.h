#pragma once

#include <QIcon>

// The desktop icon theme's picture of a standard name (freedesktop's icon naming:
// "document-open", "edit-find", "dialog-warning", ...), so that the program looks as the
// desktop does and follows a change of theme. Where the theme has no such picture, our
// own scalable one of that name stands in; for a name we draw none of, `fallback`.
namespace ThemeIcon {
QIcon icon(const QString& name, const QIcon& fallback = {});
// Whether we ship a picture of our own for the name.
bool hasOwn(const QString& name);
} // namespace ThemeIcon
