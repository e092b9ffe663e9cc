#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Which field of an entry each column of a table fills. Several Serial columns become the
// serial's lines, each "Heading: value" (a single one is taken as it stands); each Extra
// column becomes a field after the fourth, "Heading: value", and so does a second column
// of the program, company, OS or version; Skip columns are left out, and only they.
// Without headings the values stand alone.
class ColumnMap
{
public:
    // ExtraLines is our own export's Extra column: the fields after the fourth in one text
    // (ExchangeEntry::joinFurther).
    // It has no word, since only our own headings choose it.
    enum class Field { Skip, Program, Serial, Company, OS, Version, Extra, ExtraLines };
    static constexpr std::size_t FieldCount = 8;

    ColumnMap() = default;
    explicit ColumnMap(std::vector<Field> fields) : fields_(std::move(fields)) {}

    // Columns past the ones set are kept as extra fields, and so are those that setting a
    // later one adds.
    Field field(qsizetype column) const;
    void set(qsizetype column, Field field);
    const std::vector<Field>& fields() const { return fields_; }
    bool hasProgram() const;
    bool hasSerial() const;

    // The columns that fill none of an entry's own fields, by name (columnName): those
    // kept as extra fields, a second program, company, OS or version column among them,
    // and those skipped, in column order.
    struct Leftovers
    {
        QStringList extra;
        QStringList skipped;
    };
    Leftovers leftovers(const QStringList& headings, qsizetype columns) const;
    friend bool operator==(const ColumnMap&, const ColumnMap&) = default;

    // The field a heading suggests, in English or German, letter case and surrounding
    // spaces aside: Program, Name, Title, Programm... → Program; Serial, Key, License,
    // Password, Seriennummer... → Serial; and so on; Extra for what exports hold beside a
    // key (URL, Username, Notes, Group, Notizen...). Skip for any other heading: a first
    // line of such is no heading row.
    static Field guess(const QString& heading);
    // The guess for each heading; Extra for a heading none is known for, since nothing is
    // left out unless the user says so. Only the first column guessed as Program, Company,
    // OS or Version takes it; later ones are kept as extra fields. A column with an empty
    // heading right of a key's (a merged heading over several columns of keys) is a
    // Serial too. Without headings, every column is Extra.
    static ColumnMap guessed(const QStringList& headings);
    // A column's name, for its "Heading: value" and wherever the column is named: its
    // heading; under a merged heading of keys (see guessed) that heading; else "Column 3"
    // (from 1).
    static QString columnName(const QStringList& headings, qsizetype column);
    // Whether the headings are those of our own export (each of Program, Serial, Company,
    // OS, Version and Extra at most once, Program among them, letter case and surrounding
    // spaces aside): such a file needs no choice of columns, and its Extra column holds
    // the fields after the fourth as the export wrote them.
    static bool isOwnExport(const QStringList& headings);
    // Our own export's map for its headings: each of ours to its field (Extra to
    // ExtraLines), any other heading kept as an extra field. The index of the first heading of ours
    // met a second time, if any, is put in `twice`.
    static ColumnMap ownExport(const QStringList& headings, qsizetype* twice = nullptr);

    // "program", "serial", "company", "os", "version", "extra", "skip": the words of a
    // command line's map and of the stored maps. Letter case aside.
    static QString word(Field field);
    static std::optional<Field> fieldNamed(const QString& word);
    // "program,serial,skip": the map in those words; nothing when a word is unknown.
    QString toWords() const;
    static std::optional<ColumnMap> fromWords(const QString& words);

private:
    std::vector<Field> fields_;
};
