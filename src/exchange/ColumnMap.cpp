/*
 * Decides which field of an entry each column of a table fills, and keeps that choice as a list of
 * fields indexed by column number. The list is built from a line of headings, either by looking
 * them up among known headings in two languages or by matching the headings of our own export, and
 * single columns can be changed afterwards. Columns the list does not reach count as extra fields,
 * so reading past its end is no error. From the finished list come the names of the columns that
 * are skipped or kept as extras, and a comma-separated form in words that can be read back.
 */
#include "exchange/ColumnMap.h"

#include "exchange/ExchangeEntry.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <utility>

namespace {
using Field = ColumnMap::Field;

// One row of the table that guess() walks from top to bottom. The heading is UTF-8 and is compared
// as a whole, so a heading that merely contains a known one does not match.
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
    {"Passwort", Field::Serial},
    {"License code", Field::Serial},
    {"Licence code", Field::Serial},
    {"License number", Field::Serial},
    {"Licence number", Field::Serial},
    {"CD key", Field::Serial},
    {"Lizenzcode", Field::Serial},
    {"Lizenznummer", Field::Serial},
    {"Registrierungscode", Field::Serial},
    {"Registrierungsschl\xC3\xBCssel", Field::Serial},
    {"Titel", Field::Program},
    {"Produktname", Field::Program},
    {"Programmname", Field::Program},
    {"Anwendung", Field::Program},
    {"Developer", Field::Company},
    {"Entwickler", Field::Company},
    {"Anbieter", Field::Company},
    // What password managers and spreadsheets hold beside a key: kept as extra fields,
    // and known, so that a first line of them is taken as headings.
    {"URL", Field::Extra},
    {"URI", Field::Extra},
    {"login_uri", Field::Extra},
    {"Website", Field::Extra},
    {"Web site", Field::Extra},
    {"Webseite", Field::Extra},
    {"Username", Field::Extra},
    {"User name", Field::Extra},
    {"User", Field::Extra},
    {"login_username", Field::Extra},
    {"Login", Field::Extra},
    {"Email", Field::Extra},
    {"E-mail", Field::Extra},
    {"Benutzername", Field::Extra},
    {"Benutzer", Field::Extra},
    {"Notes", Field::Extra},
    {"Note", Field::Extra},
    {"Comments", Field::Extra},
    {"Comment", Field::Extra},
    {"Remarks", Field::Extra},
    {"Notizen", Field::Extra},
    {"Notiz", Field::Extra},
    {"Bemerkung", Field::Extra},
    {"Bemerkungen", Field::Extra},
    {"Kommentar", Field::Extra},
    {"Group", Field::Extra},
    {"Folder", Field::Extra},
    {"Grouping", Field::Extra},
    {"Gruppe", Field::Extra},
    {"Ordner", Field::Extra},
};

// Indexed by the value of Field, and fieldNamed() turns an index back into a Field, so the order
// here must follow the enum. ExtraLines has no word here; word() gives it that of Extra.
constexpr std::array<const char*, 7> Words{"skip", "program", "serial", "company",
                                           "os",   "version", "extra"};

} // namespace

Field ColumnMap::field(qsizetype column) const
{
    return column >= 0 && std::size_t(column) < fields_.size() ? fields_[std::size_t(column)]
                                                               : Field::Extra;
}

// Columns skipped over on the way become Extra: setting column 3 of an empty map leaves 0, 1 and 2
// as Extra.
void ColumnMap::set(qsizetype column, Field field)
{
    if (std::size_t(column) >= fields_.size())
        fields_.resize(std::size_t(column) + 1, Field::Extra);
    fields_[std::size_t(column)] = field;
}

bool ColumnMap::hasProgram() const
{
    return std::find(fields_.begin(), fields_.end(), Field::Program) != fields_.end();
}

// Skip stands for an unknown heading here, not for a wish to leave the column out; guessed() turns
// it into Extra.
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

namespace {
// Fields that hold one value per entry, so a second column of the same field has no place. Keys
// and extras may fill several columns.
bool isSingle(Field f)
{
    return f != Field::Serial && f != Field::Extra && f != Field::Skip;
}

// The column whose heading a column with an empty one stands under: the nearest heading
// to its left when that one is a key's, as a merged heading over several columns of keys
// leaves the others empty; -1 for none.
qsizetype keyHeadingOver(const QStringList& headings, qsizetype column)
{
    if (column >= headings.size() || !headings[column].trimmed().isEmpty())
        return -1;
    // The nearest heading that is not empty decides, whatever stands further left. With Name, Key
    // and two empty headings, columns 2 and 3 both give 1; with Key, Notes and an empty one,
    // column 2 gives -1.
    for (qsizetype c = column - 1; c >= 0; --c)
        if (!headings[c].trimmed().isEmpty())
            return ColumnMap::guess(headings[c]) == Field::Serial ? c : -1;
    return -1;
}
} // namespace

// Name, Title, Key, an empty heading and an unknown one become Program, Extra, Serial, Serial and
// Extra: Title is a second Program, and the empty heading stands under Key.
ColumnMap ColumnMap::guessed(const QStringList& headings)
{
    ColumnMap map;
    std::array<bool, FieldCount> taken{};
    for (qsizetype c = 0; c < headings.size(); ++c) {
        Field f = keyHeadingOver(headings, c) >= 0 ? Field::Serial : guess(headings[c]);
        // Nothing is left out unless the user says so: an unknown heading, or a second one
        // of a field that has one place, is kept as an extra field.
        if (f == Field::Skip || (isSingle(f) && taken[std::size_t(f)]))
            f = Field::Extra;
        taken[std::size_t(f)] = true;
        map.set(c, f);
    }
    return map;
}

// Columns that share a merged key heading all get its name. The number in the fallback counts from
// 1, so column 2 is called Column 3.
QString ColumnMap::columnName(const QStringList& headings, qsizetype column)
{
    if (const qsizetype over = keyHeadingOver(headings, column); over >= 0)
        return headings[over].trimmed();
    if (column < headings.size() && !headings[column].trimmed().isEmpty())
        return headings[column].trimmed();
    return QCoreApplication::translate("CsvPreview", "Column %1").arg(column + 1);
}

bool ColumnMap::hasSerial() const
{
    return std::find(fields_.begin(), fields_.end(), Field::Serial) != fields_.end();
}

// Columns may exceed both the headings and the map: those beyond count as Extra and are named by
// number. A field with one place that was given to several columns keeps the first, and the later
// ones are listed as extra.
ColumnMap::Leftovers ColumnMap::leftovers(const QStringList& headings, qsizetype columns) const
{
    Leftovers out;
    std::array<bool, FieldCount> taken{};
    for (qsizetype c = 0; c < columns; ++c) {
        const Field f = field(c);
        if (f == Field::Skip)
            out.skipped << columnName(headings, c);
        else if (f == Field::Extra || (isSingle(f) && std::exchange(taken[std::size_t(f)], true)))
            out.extra << columnName(headings, c);
    }
    return out;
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

// Order does not matter and headings may be absent, except the first of ours, the program's. One
// foreign, empty or repeated heading is enough for false, as is an empty list.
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

// Accepts headings that isOwnExport() refuses: foreign ones become Extra, and a repeated one gets
// its field again. The first column that repeats a heading is reported through twice, which may be
// null.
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
            map.set(c, Field::Extra);
            continue;
        }
        // The exchange stands first so that the heading is marked as seen even when nobody asked
        // for twice; the last test keeps the first repeat.
        if (std::exchange(seen[std::size_t(at)], true) && twice && *twice < 0)
            *twice = c;
        // Heading 0 gives Program and heading 4 Version, by the distance asserted above. Heading 5
        // is set apart as ExtraLines, where guess() answers Extra for the same heading.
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

// One word per column in column order, for fromWords() to read. ExtraLines is written as extra and
// so comes back as Extra.
QString ColumnMap::toWords() const
{
    QStringList words;
    for (const Field f : fields_)
        words << word(f);
    return words.join(QLatin1Char(','));
}

// An empty text is an empty map, checked before the split, which would yield one empty word that
// names no field. One unknown or empty word between commas rejects the whole text, as dropping it
// would shift the columns after it.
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
