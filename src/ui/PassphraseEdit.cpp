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

// Holds an accessible id while it is taken, so that the id just given up is not handed out
// again at once; it stands for no object.
class HeldId final : public QAccessibleInterface
{
public:
    bool isValid() const override { return false; }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text) const override { return {}; }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::NoRole; }
    QAccessible::State state() const override { return {}; }
};

// Screen readers keep what they learnt of an object, its role (password or plain text) among
// it, and Qt tells them nothing when the echo mode changes: they would go on treating a box
// hidden again as shown, and speak the key typed next. The box is given a new accessible
// object instead (a new id, so a new object to the bridge), which they meet with the role it
// has now; the old one is reported gone.
void renewAccessible(QLineEdit* box)
{
    if (!QAccessible::isActive())
        return; // no screen reader has met the box
    QAccessibleInterface* old = QAccessible::queryAccessibleInterface(box);
    if (!old)
        return;
    QAccessibleEvent gone(box, QAccessible::ObjectDestroyed);
    QAccessible::updateAccessibility(&gone);
    const QAccessible::Id oldId = QAccessible::uniqueId(old);
    QAccessible::deleteAccessibleInterface(oldId);
    const QAccessible::Id held = QAccessible::registerAccessibleInterface(new HeldId);
    QAccessible::queryAccessibleInterface(box);
    QAccessible::deleteAccessibleInterface(held);
    QAccessibleEvent made(box, QAccessible::ObjectCreated);
    QAccessible::updateAccessibility(&made);
    if (box->hasFocus()) {
        QAccessibleEvent focus(box, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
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
        for (PassphraseEdit* box : boxes_) {
            box->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
            renewAccessible(box);
        }
    });
}
