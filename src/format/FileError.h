#pragma once

#include <QString>
#include <stdexcept>

// The one error type of the core: which file (or folder) failed and why. Storage and
// settings raise it; the window shows message() in one place.
class FileError : public std::runtime_error
{
public:
    FileError(QString file, QString reason);

    const QString& file() const { return file_; }
    const QString& reason() const { return reason_; }
    // A sentence for the user naming the file and the reason.
    QString message() const;

private:
    QString file_;
    QString reason_;
};
