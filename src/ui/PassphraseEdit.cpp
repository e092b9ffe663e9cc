#include "ui/PassphraseEdit.h"

PassphraseEdit::PassphraseEdit(const QString& objectName, const QString& accessibleName,
                               QWidget* parent)
    : QLineEdit(parent)
{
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
