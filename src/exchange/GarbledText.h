#pragma once

#include "exchange/ExchangeEntry.h"
#include "exchange/ExchangeError.h"

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <utility>

// Text that was UTF-8, read as Windows-1252 somewhere on its way and saved again: "ü"
// comes as "Ã¼", "™" as "â„¢", "Œ" as "Å’". A list would keep it garbled for good, so
// imports look for it before they write anything and let the user decide.
namespace GarbledText {

// The offset in list text of the first pair or triple of characters that reads as a
// UTF-8 sequence of the kinds such garbling leaves ("Ã", "Â", "Ä" or "Å" before a
// character of the bytes 0x80 to 0xBF; "â€", "â‚", "â„" before one more; "Æ’", "Ë†",
// "Ëœ"); -1 when there is none. Accented letters, typographic quotes, "€" and "™" as
// real text use them alone and pass.
qsizetype find(QByteArrayView listText);

struct Finding
{
    ExchangeError::Place place; // the entry's place, with the column named
    QString sample;             // the garbled text around the place, as read
    // "the text looks garbled (UTF-8 read as Windows-1252): "BÃ¼cherwurm"", no place.
    QString problem() const;
};

// Garbled text that an import refused: an ExchangeError that keeps the finding, so that a
// caller can ask the user and import again, taking it. The import wrote nothing.
class Refused : public ExchangeError
{
public:
    Refused(QString file, Finding finding)
        : ExchangeError(std::move(file), finding.place, finding.problem()),
          finding_(std::move(finding))
    {
    }
    const Finding& finding() const { return finding_; }

private:
    Finding finding_;
};

// The first garbled field of an entry, or nothing. The place is the entry's, the column
// named as its format names it.
std::optional<Finding> inEntry(const ExchangeEntry& entry);

} // namespace GarbledText
