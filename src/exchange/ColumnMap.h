#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Which field of an entry each column of a table fills. Several Serial columns become the
// serial's lines, each "Heading: value" (a single one is taken as it stands); each Extra
// column becomes a field after the fourth, "Heading: value"; Skip columns are left out.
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

    // Columns past the ones set are skipped.
    Field field(qsizetype column) const;
    void set(qsizetype column, Field field);
    const std::vector<Field>& fields() const { return fields_; }
    bool hasProgram() const;
    friend bool operator==(const ColumnMap&, const ColumnMap&) = default;

    // The field a heading suggests, in English or German, letter case and surrounding
    // spaces aside: Program, Name, Title, Programm... → Program; Serial, Key, License,
    // Password, Seriennummer... → Serial; and so on. Skip for any other heading.
    static Field guess(const QString& heading);
    // The guess for each heading. Only the first column guessed as Program, Company, OS or
    // Version takes it; later ones are skipped, since a value has one place.
    static ColumnMap guessed(const QStringList& headings);
    // Whether the headings are those of our own export (each of Program, Serial, Company,
    // OS, Version and Extra at most once, Program among them, letter case and surrounding
    // spaces aside): such a file needs no choice of columns, and its Extra column holds
    // the fields after the fourth as the export wrote them.
    static bool isOwnExport(const QStringList& headings);
    // Our own export's map for its headings: each of ours to its field (Extra to
    // ExtraLines), any other heading skipped. The index of the first heading of ours met a
    // second time, if any, is put in `twice`.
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
