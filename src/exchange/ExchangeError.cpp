/*
 * Builds the message of an error in an open-format file by putting the place, worded for its unit,
 * before the problem. The base class gets the combined text, while the place and the bare problem
 * are kept apart for callers.
 */
#include "exchange/ExchangeError.h"

#include <QCoreApplication>

namespace {
QString withPlace(const ExchangeError::Place& place, const QString& what)
{
    const QString at = place.text();
    // Without a place the problem stands alone, with no colon before it.
    if (at.isEmpty())
        return what;
    return at.left(1).toUpper() + at.mid(1) + QStringLiteral(": ") + what;
}

// A sheet's name for a column: A to Z, then AA, AB and so on.
QString columnLetters(int column)
{
    QString letters;
    // Letters come from the last to the first, and the 1 taken off makes up for there being no
    // zero digit: 28 gives B, then 1 gives A, so "AB". Column 0 gives no letters.
    for (; column > 0; column = (column - 1) / 26)
        letters.prepend(QChar(u'A' + (column - 1) % 26));
    return letters;
}
} // namespace

QString ExchangeError::Place::text() const
{
    QString out;
    switch (unit) {
    case Unit::None:
        return {};
    case Unit::Line:
        out = QCoreApplication::translate("ExchangeError", "line %1").arg(number);
        if (column > 0)
            out += QCoreApplication::translate("ExchangeError", ", column %1").arg(column);
        if (!columnName.isEmpty())
            out += QStringLiteral(" (%1)").arg(columnName);
        return out;
    case Unit::Row:
        out = QCoreApplication::translate("ExchangeError", "row %1").arg(number);
        if (column > 0)
            out += QCoreApplication::translate("ExchangeError", ", column %1")
                       .arg(columnLetters(column));
        if (!columnName.isEmpty())
            out += QStringLiteral(" (%1)").arg(columnName);
        return out;
    case Unit::Entry:
        out = QCoreApplication::translate("ExchangeError", "entry %1").arg(number);
        if (!columnName.isEmpty())
            out += QStringLiteral(", \"%1\"").arg(columnName);
        return out;
    }
    return out;
}

ExchangeError::ExchangeError(QString file, const Place& place, const QString& what)
    : FileError(std::move(file), withPlace(place, what)), place_(place), problem_(what)
{
}
