/*
 * Copies a serial and remembers it, so that it can later tell its own clipboard content from
 * someone else's. The timer and the destructor both end in the same check, which clears the
 * clipboard only on a match.
 */
#include "app/SerialClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {
// The marker by which clipboard managers leave a copied password out of their history.
const QString SecretHintFormat = QStringLiteral("x-kde-passwordManagerHint");
} // namespace

SerialClipboard::SerialClipboard(QObject* parent) : QObject(parent)
{
    clearTimer_.setObjectName(QStringLiteral("ClearClipboardTimer"));
    clearTimer_.setSingleShot(true);
    connect(&clearTimer_, &QTimer::timeout, this, &SerialClipboard::clearIfStillOurs);
}

SerialClipboard::~SerialClipboard()
{
    if (clearAfterSeconds_ > 0)
        clearIfStillOurs();
}

void SerialClipboard::copy(const QString& serial)
{
    auto* data = new QMimeData;
    data->setText(serial);
    data->setData(SecretHintFormat, QByteArrayLiteral("secret"));
    QGuiApplication::clipboard()->setMimeData(data);
    copied_ = serial;
    // Stopped even when no new wait follows: with the delay now 0, an earlier wait would otherwise
    // still clear this copy.
    clearTimer_.stop();
    if (clearAfterSeconds_ > 0)
        clearTimer_.start(clearAfterSeconds_ * 1000);
}

bool SerialClipboard::holdsCopiedSerial() const
{
    if (copied_.isNull())
        return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Text alone is not enough: the same words copied from elsewhere lack the marker and stay.
    return data && data->hasFormat(SecretHintFormat) && data->text() == copied_;
}

void SerialClipboard::clearIfStillOurs()
{
    if (holdsCopiedSerial())
        QGuiApplication::clipboard()->clear();
    copied_.clear();
}
