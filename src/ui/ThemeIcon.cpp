/*
 * Finds an icon by name in the desktop's theme, then among the program's own SVG resources, and
 * last in the caller's fallback.
 */
#include "ui/ThemeIcon.h"

#include <QFile>

// Resources of a static library are registered by hand.
static void initActionIcons()
{
    Q_INIT_RESOURCE(actions);
}

namespace {
QString ownPath(const QString& name)
{
    // A static local's initialiser runs once, so the resources are registered at the first lookup,
    // before a path into them is used.
    static const bool registered = [] {
        initActionIcons();
        return true;
    }();
    Q_UNUSED(registered);
    return QStringLiteral(":/icons/actions/%1.svg").arg(name);
}
} // namespace

namespace ThemeIcon {
QIcon icon(const QString& name, const QIcon& fallback)
{
    const QString own = ownPath(name);
    return QIcon::fromTheme(name, QFile::exists(own) ? QIcon(own) : fallback);
}

bool hasOwn(const QString& name)
{
    return QFile::exists(ownPath(name));
}
} // namespace ThemeIcon
