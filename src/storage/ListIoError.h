#pragma once

#include <QString>
#include <stdexcept>

// The one error type of the storage layer: which file failed and why.
class ListIoError : public std::runtime_error
{
public:
    ListIoError(QString file, QString reason);

    const QString& file() const { return file_; }
    const QString& reason() const { return reason_; }
    // A sentence for the user naming the file and the reason.
    QString message() const;

private:
    QString file_;
    QString reason_;
};
