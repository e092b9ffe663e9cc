/*
 * Gives a test a temporary folder that is removed with the object, writes named files into it and
 * reads files back by full path.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

// A scratch folder for one test, with helpers to lay down and read back files.
class TempDir
{
public:
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString p = file(name);
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            qFatal("cannot write test file %s", qPrintable(p));
        return p;
    }

    static QByteArray read(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened yields this marker, so a comparison can tell it from one
        // that is there but empty.
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray("<missing>");
        return f.readAll();
    }

private:
    QTemporaryDir dir_;
};
