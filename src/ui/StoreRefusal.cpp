/*
 * Fills the translated sentence in one arg call, so a "%" in character is never taken for a
 * marker.
 */
#include "ui/StoreRefusal.h"

#include <QCoreApplication>

QString cannotBeStoredMessage(const QString& character, const QString& field)
{
    return QCoreApplication::translate(
               "StoreRefusal",
               "The character \"%1\" cannot be stored in a list file. Please change the %2 field.")
        .arg(character, field);
}
