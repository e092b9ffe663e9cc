#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// Puts a serial on the clipboard marked for clipboard managers not to keep it, and takes
// it off again after a while unless something else was copied meanwhile. When the
// window goes, a serial still on the clipboard goes with it.
class SerialClipboard : public QObject
{
    Q_OBJECT
public:
    explicit SerialClipboard(QObject* parent = nullptr);
    ~SerialClipboard() override;

    // 0 leaves a copied serial on the clipboard.
    void setClearAfterSeconds(int seconds) { clearAfterSeconds_ = seconds; }
    int clearAfterSeconds() const { return clearAfterSeconds_; }

    void copy(const QString& serial);
    // Whether the clipboard still holds the serial copied last.
    bool holdsCopiedSerial() const;
    // Empties the clipboard if it still holds the serial copied last.
    void clearIfStillOurs();

    // The timer that clears the clipboard; tests fire it themselves.
    QTimer& clearTimer() { return clearTimer_; }

private:
    QTimer clearTimer_;
    QString copied_;
    int clearAfterSeconds_ = 30;
};
