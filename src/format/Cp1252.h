#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// List files hold Windows-1252 text. The storage keeps raw bytes; these helpers are
// the one place where bytes become screen text and typed text becomes bytes.
namespace Cp1252 {
QString decode(QByteArrayView bytes);

// Encodes typed text. Returns nothing when a character cannot be represented in the
// code page; `refused` then receives that character.
std::optional<QByteArray> encode(const QString& text, QString* refused = nullptr);

// Encodes text meant for a name or field: also refuses the three bytes that the list
// format uses as separators ("^", "~" and "\u00A8").
std::optional<QByteArray> encodeListText(const QString& text, QString* refused = nullptr);

// Upper-cases by the code page: a-z, the accented small letters, š, œ, ž and ÿ.
char toUpper(char c);
QByteArray toUpper(QByteArrayView bytes);
} // namespace Cp1252
