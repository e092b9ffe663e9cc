#pragma once

#include <QFile>

#include <functional>
#include <memory>

// A file that cannot grow past `limit` bytes, like a full disk or a file-size
// limit: the failing layer under every writer's error path. Writes below the
// limit still work, so a writer can repair what it started.
class FailingFile : public QFile
{
public:
    FailingFile(const QString& name, qint64 limit) : QFile(name), limit_(limit) {}

protected:
    qint64 writeData(const char* data, qint64 len) override
    {
        const qint64 room = limit_ - pos();
        if (room <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        return QFile::writeData(data, std::min(len, room));
    }

private:
    qint64 limit_;
};

// A file factory for the working copy whose files cannot grow past `limit` bytes.
inline std::function<std::unique_ptr<QFile>(const QString&)> filesLimitedTo(qint64 limit)
{
    return [limit](const QString& path) { return std::make_unique<FailingFile>(path, limit); };
}
