#include "exchange/ExchangeError.h"

#include <QCoreApplication>

namespace {
QString withPlace(const ExchangeError::Place& place, const QString& what)
{
    const QString at = place.text();
    if (at.isEmpty())
        return what;
    return at.left(1).toUpper() + at.mid(1) + QStringLiteral(": ") + what;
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
