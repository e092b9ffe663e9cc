#include "exchange/ColumnMap.h"

#include "exchange/ExchangeEntry.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {
using Field = ColumnMap::Field;

struct Guess
{
    const char* heading;
    Field field;
};

// Headings of spreadsheets and password managers' exports, in English and German.
constexpr Guess Guesses[] = {
    {"Program", Field::Program},
    {"Name", Field::Program},
    {"Title", Field::Program},
    {"Software", Field::Program},
    {"Product", Field::Program},
    {"Programm", Field::Program},
    {"Produkt", Field::Program},
    {"Serial", Field::Serial},
    {"Key", Field::Serial},
    {"License", Field::Serial},
    {"Licence", Field::Serial},
    {"License key", Field::Serial},
    {"Product key", Field::Serial},
    {"Serial number", Field::Serial},
    {"Password", Field::Serial},
    {"Seriennummer", Field::Serial},
    {"Lizenz", Field::Serial},
    {"Lizenzschl\xC3\xBCssel", Field::Serial},
    {"Schl\xC3\xBCssel", Field::Serial},
    {"Company", Field::Company},
    {"Vendor", Field::Company},
    {"Publisher", Field::Company},
    {"Manufacturer", Field::Company},
    {"Hersteller", Field::Company},
    {"Firma", Field::Company},
    {"OS", Field::OS},
    {"Platform", Field::OS},
    {"Operating system", Field::OS},
    {"Betriebssystem", Field::OS},
    {"Version", Field::Version},
    // Common exports' keys and names.
    {"Product name", Field::Program},
    {"Application", Field::Program},
    {"Licence key", Field::Serial},
    {"Serial key", Field::Serial},
    {"Activation code", Field::Serial},
    {"Activation key", Field::Serial},
    {"Registration code", Field::Serial},
    {"Registration key", Field::Serial},
    {"login_password", Field::Serial},
    {"Produktschl\xC3\xBCssel", Field::Serial},
    {"Aktivierungsschl\xC3\xBCssel", Field::Serial},
    {"Aktivierungscode", Field::Serial},
    {"Kennwort", Field::Serial},
};

constexpr std::array<const char*, 7> Words{"skip", "program", "serial", "company",
                                           "os",   "version", "extra"};

} // namespace

Field ColumnMap::field(qsizetype column) const
{
    return column >= 0 && std::size_t(column) < fields_.size() ? fields_[std::size_t(column)]
                                                               : Field::Skip;
}

void ColumnMap::set(qsizetype column, Field field)
{
    if (std::size_t(column) >= fields_.size())
        fields_.resize(std::size_t(column) + 1, Field::Skip);
    fields_[std::size_t(column)] = field;
}

bool ColumnMap::hasProgram() const
{
    return std::find(fields_.begin(), fields_.end(), Field::Program) != fields_.end();
}

Field ColumnMap::guess(const QString& heading)
{
    const QString h = heading.trimmed();
    for (const Guess& g : Guesses)
        if (h.compare(QString::fromUtf8(g.heading), Qt::CaseInsensitive) == 0)
            return g.field;
    if (h.compare(ExchangeEntry::Headings[5], Qt::CaseInsensitive) == 0)
        return Field::Extra;
    return Field::Skip;
}

ColumnMap ColumnMap::guessed(const QStringList& headings)
{
    ColumnMap map;
    std::array<bool, FieldCount> taken{};
    for (qsizetype c = 0; c < headings.size(); ++c) {
        Field f = guess(headings[c]);
        const bool single = f != Field::Serial && f != Field::Extra && f != Field::Skip;
        if (single && taken[std::size_t(f)])
            f = Field::Skip;
        taken[std::size_t(f)] = true;
        map.set(c, f);
    }
    return map;
}

namespace {
// Which of our own headings a heading is, letter case and surrounding spaces aside; -1 for none.
qsizetype ownHeading(const QString& heading)
{
    const auto& own = ExchangeEntry::Headings;
    const QString h = heading.trimmed();
    for (std::size_t i = 0; i < own.size(); ++i)
        if (h.compare(own[i], Qt::CaseInsensitive) == 0)
            return qsizetype(i);
    return -1;
}
} // namespace

bool ColumnMap::isOwnExport(const QStringList& headings)
{
    std::array<bool, ExchangeEntry::Headings.size()> seen{};
    for (const QString& heading : headings) {
        const qsizetype at = ownHeading(heading);
        if (at < 0 || std::exchange(seen[std::size_t(at)], true))
            return false;
    }
    return seen[0];
}

ColumnMap ColumnMap::ownExport(const QStringList& headings, qsizetype* twice)
{
    // Our headings in their order are the fields in theirs, Extra last.
    static_assert(int(Field::Version) - int(Field::Program) == 4);
    ColumnMap map;
    std::array<bool, ExchangeEntry::Headings.size()> seen{};
    if (twice)
        *twice = -1;
    for (qsizetype c = 0; c < headings.size(); ++c) {
        const qsizetype at = ownHeading(headings[c]);
        if (at < 0) {
            map.set(c, Field::Skip);
            continue;
        }
        if (std::exchange(seen[std::size_t(at)], true) && twice && *twice < 0)
            *twice = c;
        map.set(c, at == 5 ? Field::ExtraLines : Field(int(Field::Program) + int(at)));
    }
    return map;
}

QString ColumnMap::word(Field field)
{
    // Our own export's Extra is the Extra of the other files, to a user.
    return QLatin1String(Words[std::size_t(field == Field::ExtraLines ? Field::Extra : field)]);
}

std::optional<Field> ColumnMap::fieldNamed(const QString& word)
{
    for (std::size_t i = 0; i < Words.size(); ++i)
        if (word.trimmed().compare(QLatin1String(Words[i]), Qt::CaseInsensitive) == 0)
            return Field(i);
    return std::nullopt;
}

QString ColumnMap::toWords() const
{
    QStringList words;
    for (const Field f : fields_)
        words << word(f);
    return words.join(QLatin1Char(','));
}

std::optional<ColumnMap> ColumnMap::fromWords(const QString& words)
{
    ColumnMap map;
    if (words.isEmpty())
        return map;
    for (const QString& w : words.split(QLatin1Char(','))) {
        const auto f = fieldNamed(w);
        if (!f)
            return std::nullopt;
        map.fields_.push_back(*f);
    }
    return map;
}
