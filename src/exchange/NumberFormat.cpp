#include "exchange/NumberFormat.h"

#include <QDate>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace {

QString chars(double v, std::chars_format how, std::optional<int> precision = std::nullopt)
{
    char buffer[400];
    const auto r = precision ? std::to_chars(buffer, buffer + sizeof buffer, v, how, *precision)
                             : std::to_chars(buffer, buffer + sizeof buffer, v, how);
    if (r.ec != std::errc())
        return QString::number(v, 'g', 17);
    return QString::fromLatin1(buffer, r.ptr - buffer).replace(u'e', u'E');
}

QString general(double v)
{
    const double a = std::fabs(v);
    if (a != 0 && (a >= 1e21 || a < 1e-9))
        return chars(v, std::chars_format::general);
    return chars(v, std::chars_format::fixed);
}

QString digits(double v, const NumberFormat& f)
{
    QString text = chars(f.percent ? v * 100 : v, std::chars_format::fixed, f.maxDecimals);
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    qsizetype point = text.indexOf(u'.');
    if (point >= 0) {
        qsizetype keep = text.size();
        while (keep > point + 1 + f.minDecimals && text[keep - 1] == u'0')
            --keep;
        if (keep == point + 1)
            keep = point;
        text.truncate(keep);
    }
    point = text.indexOf(u'.');
    QString integer = point < 0 ? text : text.left(point);
    const QString rest = point < 0 ? QString() : text.mid(point);
    if (integer.size() < f.minInteger)
        integer.prepend(QString(f.minInteger - integer.size(), u'0'));
    if (f.grouping)
        for (qsizetype at = integer.size() - 3; at > 0; at -= 3)
            integer.insert(at, u',');
    return (negative ? QStringLiteral("-") : QString()) + integer + rest +
           (f.percent ? QStringLiteral("%") : QString());
}

QString dateTime(double v, const NumberFormat& f, bool date1904)
{
    constexpr double LastDay = 2958465; // 9999-12-31
    if (!(v >= 0 && v <= LastDay))
        return general(v);
    double day = std::floor(v);
    qint64 seconds = std::llround((v - day) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        day += 1;
    }
    // The 1900 system counts a 29 February 1900 that never was: days before it are one off.
    const QDate base = date1904   ? QDate(1904, 1, 1)
                       : day < 60 ? QDate(1899, 12, 31)
                                  : QDate(1899, 12, 30);
    const QString date = base.addDays(qint64(day)).toString(Qt::ISODate);
    const QString time = QStringLiteral("%1:%2:%3")
                             .arg(seconds / 3600, 2, 10, QChar(u'0'))
                             .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
                             .arg(seconds % 60, 2, 10, QChar(u'0'));
    switch (f.kind) {
    case NumberFormat::Kind::Date:
        return date;
    case NumberFormat::Kind::Time:
        return time;
    default:
        return date + u' ' + time;
    }
}

} // namespace

NumberFormat NumberFormat::ofCode(const QString& code)
{
    // The first section (for positive numbers), without literal text, padding and colours.
    QString s;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            i = close < 0 ? code.size() : close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            const QString inside = code.mid(i + 1, close < 0 ? -1 : close - i - 1).toLower();
            if (!inside.isEmpty() && inside.count(inside[0]) == inside.size() &&
                QStringLiteral("hms").contains(inside[0]))
                s += inside; // elapsed hours, minutes or seconds
            i = close < 0 ? code.size() : close;
        } else if (c == u';') {
            break;
        } else {
            s += c.toLower();
        }
    }
    NumberFormat f;
    if (s.isEmpty() || s == QLatin1String("general") || s.contains(u'@'))
        return f;
    const bool hasTime = s.contains(u'h') || s.contains(u's');
    const bool hasDate = s.contains(u'y') || s.contains(u'd') || (s.contains(u'm') && !hasTime);
    if (hasDate || hasTime) {
        f.kind = hasDate && hasTime ? NumberFormat::Kind::DateTime
                 : hasDate          ? NumberFormat::Kind::Date
                                    : NumberFormat::Kind::Time;
        return f;
    }
    const qsizetype point = s.indexOf(u'.');
    const qsizetype exponent =
        std::max(s.indexOf(QLatin1String("e+")), s.indexOf(QLatin1String("e-")));
    const QString integer = s.left(point >= 0 ? point : exponent >= 0 ? exponent : s.size());
    const QString decimals =
        point < 0 ? QString() : s.mid(point + 1, exponent > point ? exponent - point - 1 : -1);
    if (!integer.contains(u'0') && !integer.contains(u'#') && !integer.contains(u'?') &&
        decimals.isEmpty())
        return f;
    f.kind = exponent >= 0 ? NumberFormat::Kind::Scientific : NumberFormat::Kind::Digits;
    f.minInteger = std::max<int>(1, int(integer.count(u'0')));
    f.minDecimals = int(decimals.count(u'0'));
    f.maxDecimals = f.minDecimals + int(decimals.count(u'#') + decimals.count(u'?'));
    f.grouping = integer.contains(u',');
    f.percent = s.contains(u'%');
    return f;
}

NumberFormat NumberFormat::builtin(int id)
{
    switch (id) {
    case 1:
        return ofCode(QStringLiteral("0"));
    case 2:
        return ofCode(QStringLiteral("0.00"));
    case 3:
    case 37:
    case 38:
        return ofCode(QStringLiteral("#,##0"));
    case 4:
    case 39:
    case 40:
        return ofCode(QStringLiteral("#,##0.00"));
    case 9:
        return ofCode(QStringLiteral("0%"));
    case 10:
        return ofCode(QStringLiteral("0.00%"));
    case 11:
        return ofCode(QStringLiteral("0.00E+00"));
    case 48:
        return ofCode(QStringLiteral("##0.0E+0"));
    case 14:
    case 15:
    case 16:
    case 17:
        return ofCode(QStringLiteral("yyyy-mm-dd"));
    case 18:
    case 19:
    case 20:
    case 21:
    case 45:
    case 46:
    case 47:
        return ofCode(QStringLiteral("hh:mm:ss"));
    case 22:
        return ofCode(QStringLiteral("yyyy-mm-dd hh:mm:ss"));
    default:
        return {};
    }
}

QString NumberFormat::show(const QString& value, bool date1904) const
{
    const NumberFormat& f = *this;
    const QByteArray latin = value.trimmed().toLatin1();
    double v = 0;
    const auto r = std::from_chars(latin.constData(), latin.constData() + latin.size(), v);
    if (r.ec != std::errc() || r.ptr != latin.constData() + latin.size() || !std::isfinite(v))
        return value;
    switch (f.kind) {
    case NumberFormat::Kind::General:
        return general(v);
    case NumberFormat::Kind::Digits:
        return digits(v, f);
    case NumberFormat::Kind::Scientific:
        return chars(v, std::chars_format::scientific, f.maxDecimals);
    default:
        return dateTime(v, f, date1904);
    }
}
