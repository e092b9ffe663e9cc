#include "dialogs/TForm3.h"

#include "entries/EntryHandOver.h"
#include "format/Cp1252.h"
#include "ui/StoreRefusal.h"
#include "ui/UserPrompts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>

#include <optional>

namespace {

const QStringList& osItems()
{
    static const QStringList items{
        QStringLiteral("Windows (all)"),        QStringLiteral("Windows 3.x"),
        QStringLiteral("Windows 95"),           QStringLiteral("Windows 98"),
        QStringLiteral("Windows NT"),           QStringLiteral("Windows NT 3.51"),
        QStringLiteral("Windows NT 4.0"),       QStringLiteral("Windows 2000"),
        QStringLiteral("Windows ME"),           QStringLiteral("Windows 3.x/95/98"),
        QStringLiteral("Windows 95/98/NT"),     QStringLiteral("Windows 95/98/NT/2000"),
        QStringLiteral("Windows 98/NT/2000"),   QStringLiteral("Windows NT/2000"),
        QStringLiteral("Windows 3.x/95"),       QStringLiteral("Windows 95/98"),
        QStringLiteral("Windows 95/NT"),        QStringLiteral("Windows 98/NT"),
        QStringLiteral("Windows 3.x/95/98/ME"), QStringLiteral("Windows 95/98/ME"),
    };
    return items;
}

// A ball over a bouncing path: "add this one and go on with the next".
QIcon bounceIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path(QPointF(1.5, 4.5));
    path.quadTo(QPointF(4.0, 17.0), QPointF(7.5, 14.5));
    path.quadTo(QPointF(10.0, 8.0), QPointF(11.5, 9.5));
    QPen trail(QColor(0x60, 0x60, 0x60), 1.0, Qt::DotLine);
    p.setPen(trail);
    p.drawPath(path);
    QRadialGradient shine(QPointF(11.0, 4.0), 4.5, QPointF(10.0, 3.0));
    shine.setColorAt(0.0, QColor(0xFF, 0xE0, 0x80));
    shine.setColorAt(1.0, QColor(0xD0, 0x60, 0x00));
    p.setPen(QPen(QColor(0x80, 0x30, 0x00), 1.0));
    p.setBrush(shine);
    p.drawEllipse(QPointF(12.0, 4.5), 3.5, 3.5);
    p.end();
    return QIcon(pixmap);
}

// Qt keeps typed line breaks as paragraph or line separators; the hand-over wants
// the lines as typed, whatever the wrapping on screen.
QString typedText(const QPlainTextEdit& memo)
{
    QString text = memo.document()->toRawText();
    for (QChar& c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == u'\r')
            c = u'\n';
    return text;
}

QStringList typedLines(const QPlainTextEdit& memo)
{
    QStringList lines = typedText(memo).split(u'\n');
    // A text that ends with a line break has no further line.
    if (lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

void place(QWidget* widget, const char* name, int left, int top, int width, int height)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, height);
}

QLabel* addLabel(QWidget* parent, const char* name, const QString& caption, int left, int top,
                 QWidget* buddy)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(left, top);
    label->adjustSize();
    label->setBuddy(buddy);
    return label;
}

} // namespace

TForm3::TForm3(EntryHandOver& handOver, UserPrompts& prompts, TForm3* shared, QWidget* parent)
    : TForm3(&handOver, &prompts, shared, parent)
{
}

TForm3::TForm3(QWidget* parent) : TForm3(nullptr, nullptr, nullptr, parent) {}

TForm3::TForm3(EntryHandOver* handOver, UserPrompts* prompts, TForm3* shared, QWidget* parent)
    : QDialog(parent), handOver_(handOver), prompts_(prompts), shared_(shared ? shared : this)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Add a Program/Serial Entry"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    resize(431, 275);
    move(195, 168);

    EditProgram = new QLineEdit(this);
    place(EditProgram, "EditProgram", 64, 8, 345, 21);

    MemoSerial = new QPlainTextEdit(this);
    place(MemoSerial, "MemoSerial", 64, 40, 345, 89);
    MemoSerial->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    MemoSerial->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    MemoSerial->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoSerial->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Enter starts a new line here, but Tab still moves on to the next field.
    MemoSerial->setTabChangesFocus(true);

    EditCompany = new QLineEdit(this);
    place(EditCompany, "EditCompany", 64, 144, 345, 21);

    ComboBoxOS = new QComboBox(this);
    place(ComboBoxOS, "ComboBoxOS", 64, 176, 145, 21);
    ComboBoxOS->setEditable(true);
    // The item list stays the fixed one, and typed text stays exactly as typed.
    ComboBoxOS->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxOS->setCompleter(nullptr);
    ComboBoxOS->addItems(osItems());
    ComboBoxOS->setMaxVisibleItems(int(osItems().size()));
    ComboBoxOS->setCurrentIndex(-1);
    ComboBoxOS->setEditText(QString());

    EditVersion = new QLineEdit(this);
    place(EditVersion, "EditVersion", 272, 176, 137, 21);

    BitBtnOK = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton),
                               QStringLiteral("OK"), this);
    place(BitBtnOK, "BitBtnOK", 336, 216, 75, 25);
    BitBtnOK->setDefault(true);

    BitBtnBounce = new QPushButton(bounceIcon(), QStringLiteral("Bounce"), this);
    place(BitBtnBounce, "BitBtnBounce", 240, 216, 73, 25);
    BitBtnBounce->setIconSize(QSize(16, 16));

    BitBtnCancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                   QStringLiteral("Cancel"), this);
    place(BitBtnCancel, "BitBtnCancel", 144, 216, 75, 25);

    LabelProgram = addLabel(this, "LabelProgram", QStringLiteral("Program:"), 8, 8, EditProgram);
    LabelSerial = addLabel(this, "LabelSerial", QStringLiteral("Serial:"), 8, 40, MemoSerial);
    LabelCompany = addLabel(this, "LabelCompany", QStringLiteral("Company:"), 8, 144, EditCompany);
    LabelOS = addLabel(this, "LabelOS", QStringLiteral("OS:"), 8, 176, ComboBoxOS);
    LabelVersion =
        addLabel(this, "LabelVersion", QStringLiteral("Version:"), 224, 176, EditVersion);

    setTabOrder(EditProgram, MemoSerial);
    setTabOrder(MemoSerial, EditCompany);
    setTabOrder(EditCompany, ComboBoxOS);
    setTabOrder(ComboBoxOS, EditVersion);
    setTabOrder(EditVersion, BitBtnOK);
    setTabOrder(BitBtnOK, BitBtnBounce);
    setTabOrder(BitBtnBounce, BitBtnCancel);
    EditProgram->setFocus();

    connect(BitBtnOK, &QPushButton::clicked, this, &TForm3::BitBtnOKClick);
    connect(BitBtnBounce, &QPushButton::clicked, this, &TForm3::BitBtnBounceClick);
    connect(BitBtnCancel, &QPushButton::clicked, this, &TForm3::BitBtnCancelClick);

    // The outcome belongs to this showing: until OK or Bounce, it is Cancel.
    setOutcome(OutcomeCancel);
}

QString TForm3::program() const
{
    return EditProgram->text();
}

void TForm3::setProgram(const QString& text)
{
    EditProgram->setText(text);
}

QString TForm3::serial() const
{
    return typedText(*MemoSerial);
}

void TForm3::setSerial(const QString& text)
{
    MemoSerial->setPlainText(text);
}

QString TForm3::company() const
{
    return EditCompany->text();
}

void TForm3::setCompany(const QString& text)
{
    EditCompany->setText(text);
}

QString TForm3::os() const
{
    return ComboBoxOS->currentText();
}

void TForm3::setOS(const QString& text)
{
    ComboBoxOS->setEditText(text);
}

QString TForm3::version() const
{
    return EditVersion->text();
}

void TForm3::setVersion(const QString& text)
{
    EditVersion->setText(text);
}

bool TForm3::ReadFormInfo()
{
    if (!handOver_)
        return false;
    // Separator bytes would split the entry apart in the list file, so such a text
    // never leaves the dialog.
    QString refused;
    QString field;
    QWidget* fieldWidget = nullptr;
    auto encode = [&](const QString& text, const char* name,
                      QWidget* widget) -> std::optional<QByteArray> {
        if (fieldWidget)
            return std::nullopt;
        auto bytes = Cp1252::encodeListText(text, &refused);
        if (!bytes) {
            field = QString::fromLatin1(name);
            fieldWidget = widget;
        }
        return bytes;
    };

    EntryHandOver read;
    if (auto bytes = encode(program(), "Program", EditProgram))
        read.EntryProgram = *bytes;
    for (const QString& line : typedLines(*MemoSerial)) {
        if (auto bytes = encode(line, "Serial", MemoSerial))
            read.EntrySerial += *bytes + "\r\n";
    }
    if (auto bytes = encode(company(), "Company", EditCompany))
        read.EntryCompany = *bytes;
    if (auto bytes = encode(os(), "OS", ComboBoxOS))
        read.EntryOS = *bytes;
    if (auto bytes = encode(version(), "Version", EditVersion))
        read.EntryVersion = *bytes;

    if (fieldWidget) {
        prompts_->showError(cannotBeStoredMessage(refused, field));
        fieldWidget->setFocus();
        return false;
    }
    *handOver_ = std::move(read);
    return true;
}

void TForm3::BitBtnOKClick()
{
    if (!ReadFormInfo())
        return;
    setOutcome(OutcomeOK);
    accept();
}

void TForm3::BitBtnBounceClick()
{
    if (!ReadFormInfo())
        return;
    setOutcome(OutcomeBounce);
    accept();
}

void TForm3::BitBtnCancelClick()
{
    reject();
}

void TForm3::reject()
{
    setOutcome(OutcomeCancel);
    QDialog::reject();
}

void TForm3::setOutcome(Outcome outcome)
{
    shared_->Tag = outcome;
}
