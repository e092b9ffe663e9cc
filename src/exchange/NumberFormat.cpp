/*
 * Turns a cell's stored number into the text a sheet shows, in two stages: ofCode, which builtin
 * feeds with fixed codes, reduces a format code to a few fields, and show parses the value and
 * hands it to one renderer by kind. The renderers of plain numbers work on a Decimal, so shifting
 * and rounding happen on decimal digits and not in binary; only dates and times are computed on
 * the double. Within those renderers order matters: shift for per cent, round, then split with
 * fixedParts, which puts back zeros that rounding stripped. No state is kept between calls.
 */
#include "exchange/NumberFormat.h"

#include <QDate>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace {

// A number as the decimal digits a spreadsheet shows of it: value = 0.digits × 10^point.
struct Decimal
{
    bool negative = false;
    QByteArray digits; // no leading or trailing zero; empty for zero
    int point = 0;     // digits before the decimal point; below 0 or past digits when so
};

// Spreadsheets show and compute with 15 significant digits.
constexpr int ShownDigits = 15;
constexpr qsizetype MaxCodeLength = 255;

// The shortest digits that read back as v, or v to 15 significant digits where it needs
// more: never the binary value's own digits past what the sheet holds (the number a sheet
// shows as 1.23456789012346E+18 is stored as 1234567890123460096, which no one typed).
Decimal decimalOf(double v)
{
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific);
    // The exponent's digits must stay out of the count. 0.1 + 0.2 reads back only from 17 digits,
    // 0.30000000000000004, so it is written again with 15 and ends as 0.3.
    const auto mantissaDigits = std::count_if(buffer, std::find(buffer, r.ptr, 'e'),
                                              [](char c) { return c >= '0' && c <= '9'; });
    if (mantissaDigits > ShownDigits)
        r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific,
                          ShownDigits - 1);
    Decimal d;
    const char* p = buffer;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p != '.')
            d.digits += *p;
    int exponent = 0;
    // from_chars takes a minus sign but no plus, so a plus is stepped over. 1234.5 comes as
    // 1.2345e+03: digits 12345, exponent 3, point 4.
    std::from_chars(p + 1 + (p[1] == '+'), r.ptr, exponent);
    d.point = exponent + 1;
    while (!d.digits.isEmpty() && d.digits.back() == '0')
        d.digits.chop(1);
    // Zero goes back to the default, which also drops the sign of a negative zero.
    if (d.digits.isEmpty())
        d = {};
    return d;
}

// Keeps the first `keep` digits, rounding half away from zero as spreadsheets do.
void roundTo(Decimal& d, qsizetype keep)
{
    if (keep >= d.digits.size())
        return;
    // keep may be zero or negative, when rounding falls at or before the first digit. With no
    // decimals, 0.5 has keep 0 and its 5 still rounds up to 1; 0.05 has keep -1 and becomes zero.
    const bool up = keep >= 0 && d.digits[keep] >= '5';
    d.digits.truncate(std::max<qsizetype>(keep, 0));
    if (up) {
        qsizetype i = d.digits.size() - 1;
        // Nines carry leftwards. 9.99 to one decimal keeps 99, which turns to 00; with no digit
        // left to raise, a 1 goes in front and the point moves from 1 to 2, giving 10.
        for (; i >= 0 && d.digits[i] == '9'; --i)
            d.digits[i] = '0';
        if (i >= 0) {
            ++d.digits[i];
        } else {
            d.digits.prepend('1');
            ++d.point;
        }
    } else if (keep < 0) {
        d.digits.clear();
    }
    while (!d.digits.isEmpty() && d.digits.back() == '0')
        d.digits.chop(1);
    if (d.digits.isEmpty())
        d.point = 0;
}

// The integer part (at least "0") and the fraction's digits, at least minDecimals of them.
std::pair<QString, QString> fixedParts(const Decimal& d, int minDecimals)
{
    const qsizetype size = d.digits.size();
    // Zeros fill the gap between the digits and the point on either side: digits 12 with point 5
    // give 12000, digit 5 with point -2 gives 0.005.
    QString integer = d.point <= 0 ? QStringLiteral("0")
                                   : QString::fromLatin1(d.digits.left(d.point)) +
                                         QString(std::max<qsizetype>(0, d.point - size), u'0');
    QString fraction = d.point >= size ? QString()
                       : d.point < 0   ? QString(-d.point, u'0') + QString::fromLatin1(d.digits)
                                       : QString::fromLatin1(d.digits.mid(d.point));
    if (fraction.size() < minDecimals)
        fraction += QString(minDecimals - fraction.size(), u'0');
    return {integer, fraction};
}

QString sign(const Decimal& d)
{
    return d.negative ? QStringLiteral("-") : QString();
}

// "1.5E-10", "1.23E+04": the mantissa with at least minDecimals decimals, then the
// exponent with its sign and at least minDigits digits.
QString scientific(const Decimal& d, int exponent, int minDecimals, int minDigits = 2,
                   bool plus = true)
{
    Decimal mantissa = d;
    mantissa.point -= exponent;
    const auto [integer, fraction] = fixedParts(mantissa, minDecimals);
    return sign(d) + integer + (fraction.isEmpty() ? QString() : u'.' + fraction) +
           (exponent < 0 ? QStringLiteral("E-")
            : plus       ? QStringLiteral("E+")
                         : QStringLiteral("E")) +
           QStringLiteral("%1").arg(std::abs(exponent), minDigits, 10, QChar(u'0'));
}

QString general(double v)
{
    Decimal d = decimalOf(v);
    d.negative = d.negative && !d.digits.isEmpty();
    const double a = std::fabs(v);
    if (a != 0 && (a >= 1e21 || a < 1e-9))
        return scientific(d, d.point - 1, 0);
    const auto [integer, fraction] = fixedParts(d, 0);
    return sign(d) + integer + (fraction.isEmpty() ? QString() : u'.' + fraction);
}

QString digits(double v, const NumberFormat& f)
{
    Decimal d = decimalOf(v);
    // Moving the point multiplies by 100 exactly, where a binary product could bring in stray
    // digits. Zero has no digits and must keep its point at 0.
    if (f.percent && !d.digits.isEmpty())
        d.point += 2;
    roundTo(d, d.point + f.maxDecimals);
    auto [integer, fraction] = fixedParts(d, f.minDecimals);
    if (integer.size() < f.minInteger)
        integer.prepend(QString(f.minInteger - integer.size(), u'0'));
    // Counted from the right, after the padding, so padded zeros are grouped too: 1234567 gets its
    // first comma at 4, the next at 1, and becomes 1,234,567.
    if (f.grouping)
        for (qsizetype at = integer.size() - 3; at > 0; at -= 3)
            integer.insert(at, u',');
    return sign(d) + integer + (fraction.isEmpty() ? QString() : u'.' + fraction) +
           (f.percent ? QStringLiteral("%") : QString());
}

QString scientific(double v, const NumberFormat& f)
{
    Decimal d = decimalOf(v);
    const auto exponentOf = [&](const Decimal& x) {
        if (x.digits.isEmpty())
            return 0;
        const int e = x.point - 1;
        const int step = f.exponentStep;
        // Rounds down to a multiple of the step. Division truncates towards zero, so negative
        // exponents are shifted first: with step 3, -4 becomes -6 / 3 * 3 = -6, and 0.00012 shows
        // as 120E-6.
        return (e >= 0 ? e : e - step + 1) / step * step;
    };
    roundTo(d, d.point - exponentOf(d) + f.maxDecimals);
    // The exponent is taken anew because rounding may have carried into another digit: 999.96
    // under "##0.0E+0" rounds to 1000, so its exponent goes from 0 to 3 and it shows as 1.0E+3.
    return scientific(d, exponentOf(d), f.minDecimals, f.minExponentDigits, f.exponentPlus);
}

// "13:30:00"; hours past 24 too, for elapsed time.
QString clock(qint64 seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QChar(u'0'))
        .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'));
}

QString dateTime(double v, const NumberFormat& f, bool date1904)
{
    constexpr double LastDay = 2958465; // 9999-12-31
    // A serial outside the calendar's range is shown as a plain number.
    if (!(v >= 0 && v <= LastDay))
        return general(v);
    double day = std::floor(v);
    qint64 seconds = std::llround((v - day) * 86400.0);
    if (f.elapsed)
        return clock(std::llround(v * 86400.0));
    // Rounding to whole seconds can fill up the day: 1.999999 gives 86400 seconds, which must
    // become day 2 at 00:00:00 and not 24:00:00. This comes before the base is chosen, since the
    // carry can lead from day 59 to 60.
    if (seconds >= 86400) {
        seconds -= 86400;
        day += 1;
    }
    // The 1900 system counts a 29 February 1900 that never was: days before it are one off.
    const QDate base = date1904   ? QDate(1904, 1, 1)
                       : day < 60 ? QDate(1899, 12, 31)
                                  : QDate(1899, 12, 30);
    // Day 59 and the day 60 that never was both come out as 1900-02-28; day 61 is 1900-03-01.
    const QString date = base.addDays(qint64(day)).toString(Qt::ISODate);
    const QString time = clock(seconds);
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
    bool elapsed = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') {
            // i is left on the closing mark and the loop's own step passes it; an unclosed quote
            // swallows the rest of the code.
            const qsizetype close = code.indexOf(u'"', i + 1);
            i = close < 0 ? code.size() : close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            const QString inside = code.mid(i + 1, close < 0 ? -1 : close - i - 1).toLower();
            // Only one letter repeated, as in [h] or [mm], is elapsed time; colours, conditions
            // and locales in brackets are dropped.
            if (!inside.isEmpty() && inside.count(inside[0]) == inside.size() &&
                QStringLiteral("hms").contains(inside[0])) {
                s += inside; // elapsed hours, minutes or seconds
                elapsed = true;
            }
            i = close < 0 ? code.size() : close;
        } else if (c == u';') {
            break;
        } else {
            s += c.toLower();
        }
    }
    // Spreadsheets take codes of 255 characters at most; a longer one, which only a crafted
    // file holds, would make every cell it formats as long.
    s.truncate(MaxCodeLength);
    NumberFormat f;
    if (s.isEmpty() || s == QLatin1String("general") || s.contains(u'@'))
        return f;
    // An m is a month or a minute by its company: "mm:ss" is a time because of its s, while "mmm"
    // alone is a date.
    const bool hasTime = s.contains(u'h') || s.contains(u's');
    const bool hasDate = s.contains(u'y') || s.contains(u'd') || (s.contains(u'm') && !hasTime);
    if (hasDate || hasTime) {
        f.kind = hasDate && hasTime ? NumberFormat::Kind::DateTime
                 : hasDate          ? NumberFormat::Kind::Date
                                    : NumberFormat::Kind::Time;
        f.elapsed = elapsed && f.kind == NumberFormat::Kind::Time;
        return f;
    }
    const qsizetype point = s.indexOf(u'.');
    const qsizetype exponent =
        std::max(s.indexOf(QLatin1String("e+")), s.indexOf(QLatin1String("e-")));
    const QString integer = s.left(point >= 0 ? point : exponent >= 0 ? exponent : s.size());
    const QString decimals =
        point < 0 ? QString() : s.mid(point + 1, exponent > point ? exponent - point - 1 : -1);
    // Without a place for a digit the code says nothing about the number, which stays General.
    if (!integer.contains(u'0') && !integer.contains(u'#') && !integer.contains(u'?') &&
        decimals.isEmpty())
        return f;
    f.kind = exponent >= 0 ? NumberFormat::Kind::Scientific : NumberFormat::Kind::Digits;
    f.minInteger = std::max<int>(1, int(integer.count(u'0')));
    f.minDecimals = int(decimals.count(u'0'));
    // The # and ? places only raise the limit. Rounding strips trailing zeros and fixedParts pads
    // to minDecimals alone, so "0.0##" shows 1.5 as 1.5 and 1.23456 as 1.235.
    f.maxDecimals = f.minDecimals + int(decimals.count(u'#') + decimals.count(u'?'));
    f.grouping = integer.contains(u',');
    f.percent = s.contains(u'%');
    if (exponent >= 0) {
        f.exponentPlus = s[exponent + 1] == u'+';
        f.minExponentDigits = std::max<int>(1, int(s.mid(exponent + 2).count(u'0')));
        // The step is the count of integer places, 3 for "##0", but only when a # is among them;
        // "00.0E+0" keeps step 1.
        const int placeholders = int(integer.count(u'0') + integer.count(u'#'));
        if (placeholders > 1 && integer.contains(u'#'))
            f.exponentStep = placeholders;
    }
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
    // The order of fields in these codes does not reach the text, since dateTime writes ISO dates
    // for each of them.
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
    // The whole text must be one number: "12abc" is given back unchanged, as are "inf" and "nan",
    // which from_chars accepts.
    if (r.ec != std::errc() || r.ptr != latin.constData() + latin.size() || !std::isfinite(v))
        return value;
    switch (f.kind) {
    case NumberFormat::Kind::General:
        return general(v);
    case NumberFormat::Kind::Digits:
        return digits(v, f);
    case NumberFormat::Kind::Scientific:
        return scientific(v, f);
    default:
        return dateTime(v, f, date1904);
    }
}
