/*
 * Gives one text to what() and builds another from a translated template in message().
 */
#include "format/FileError.h"

#include <QCoreApplication>

// The base text is built before the moves empty both strings.
FileError::FileError(QString file, QString reason)
    : std::runtime_error((reason + QStringLiteral(": ") + file).toStdString()),
      file_(std::move(file)), reason_(std::move(reason))
{
}

QString FileError::message() const
{
    return QCoreApplication::translate("FileError", "%1\n\nFile: %2").arg(reason_, file_);
}
