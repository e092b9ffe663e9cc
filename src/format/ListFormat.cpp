/*
 * Builds the translated refusals for text that holds a separator byte.
 */
#include "format/ListFormat.h"

#include <QCoreApplication>

namespace ListFormat {

QString separatorRefusal(const QString& what)
{
    return QCoreApplication::translate("ListFormat",
                                       "%1 holds \"^\", \"~\" or \"\u00A8\", which separate names "
                                       "and fields")
        .arg(what);
}

// Quotes the character as given; the caller has already found it to be a separator.
QString separatorCharacterRefusal(const QString& character)
{
    return QCoreApplication::translate(
               "ListFormat", "\"%1\" separates names and fields in a list and cannot be stored")
        .arg(character);
}

} // namespace ListFormat
