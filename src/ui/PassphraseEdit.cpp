#include "ui/PassphraseEdit.h"

#include <QAccessible>
#include <QStyle>

namespace {
// Qt tells screen readers the text typed into a hidden box as it was typed, and they speak
// it: what reaches them of a box whose text is hidden is its password characters, as the
// box shows it and as its accessible text already reads.
QAccessible::UpdateHandler passedOn = nullptr;

void maskHidden(QAccessibleEvent* event);

void pass(QAccessibleEvent* event)
{
    if (passedOn) {
        passedOn(event);
        return;
    }
    // No handler came before: QAccessible hands the event to the platform's bridge itself
    // when none is installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&maskHidden);
}

QString hidden(const QLineEdit& box, const QString& text)
{
    if (box.echoMode() == QLineEdit::NoEcho)
        return {};
    return QString(text.size(), QChar(box.style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter,
                                                             nullptr, &box)));
}

void maskHidden(QAccessibleEvent* event)
{
    QAccessibleInterface* face = event->accessibleInterface();
    auto* box = qobject_cast<QLineEdit*>(face ? face->object() : event->object());
    if (!box || box->echoMode() == QLineEdit::Normal) {
        pass(event);
        return;
    }
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
        QAccessibleTextInsertEvent masked(box, e->changePosition(),
                                          hidden(*box, e->textInserted()));
        pass(&masked);
        break;
    }
    case QAccessible::TextRemoved: {
        const auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
        QAccessibleTextRemoveEvent masked(box, e->changePosition(), hidden(*box, e->textRemoved()));
        pass(&masked);
        break;
    }
    case QAccessible::TextUpdated: {
        const auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
        QAccessibleTextUpdateEvent masked(box, e->changePosition(), hidden(*box, e->textRemoved()),
                                          hidden(*box, e->textInserted()));
        pass(&masked);
        break;
    }
    default:
        pass(event);
    }
}

// Puts the mask before whatever handles the events now, unless it is there.
void maskHiddenText()
{
    const QAccessible::UpdateHandler before = QAccessible::installUpdateHandler(&maskHidden);
    if (before != &maskHidden)
        passedOn = before;
}
} // namespace

PassphraseEdit::PassphraseEdit(const QString& objectName, const QString& accessibleName,
                               QWidget* parent)
    : QLineEdit(parent)
{
    maskHiddenText();
    setObjectName(objectName);
    setAccessibleName(accessibleName);
    setEchoMode(QLineEdit::Password);
    // No suggestions and no input method that could keep what is typed.
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

PassphraseEdit::~PassphraseEdit()
{
    // QString's buffers cannot be wiped from here; emptying the box drops them.
    clear();
}

SecretText PassphraseEdit::take()
{
    QByteArray utf8 = text().toUtf8();
    SecretText secret(utf8);
    SecretText::wipe(utf8.data(), std::size_t(utf8.size()));
    clear();
    return secret;
}

PassphraseShowBox::PassphraseShowBox(const QString& objectName,
                                     std::initializer_list<PassphraseEdit*> boxes, QWidget* parent)
    : QCheckBox(tr("&Show"), parent)
{
    setObjectName(objectName);
    setAccessibleName(tr("Show the passphrase"));
    for (PassphraseEdit* box : boxes)
        if (box)
            boxes_.push_back(box);
    connect(this, &QCheckBox::toggled, this, [this](bool shown) {
        for (PassphraseEdit* box : boxes_)
            box->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
}
