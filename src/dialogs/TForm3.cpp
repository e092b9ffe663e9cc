#include "dialogs/TForm3.h"

#include "entries/EntryHandOver.h"
#include "format/TypedEntry.h"
#include "ui/NamedComboBox.h"
#include "ui/StoreRefusal.h"
#include "ui/ThemeIcon.h"
#include "ui/UserPrompts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>

#include <utility>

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
    // A pasted CR LF is one line break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QChar& c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == u'\r')
            c = u'\n';
    return text;
}

QLabel* addLabel(QWidget* parent, const char* name, const QString& caption, QWidget* buddy)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setBuddy(buddy);
    // Named by its label outright: an editable box would otherwise be named by its text.
    QString spoken = caption;
    spoken.remove(QLatin1Char('&'));
    if (spoken.endsWith(QLatin1Char(':')))
        spoken.chop(1);
    buddy->setAccessibleName(spoken);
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
    setWindowTitle(tr("Add a Program/Serial Entry"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

    EditProgram = new QLineEdit(this);
    EditProgram->setObjectName(QStringLiteral("EditProgram"));

    MemoSerial = new QPlainTextEdit(this);
    MemoSerial->setObjectName(QStringLiteral("MemoSerial"));
    MemoSerial->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    MemoSerial->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    MemoSerial->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoSerial->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Enter starts a new line here, but Tab still moves on to the next field.
    MemoSerial->setTabChangesFocus(true);
    // Four lines at least, whatever the font.
    MemoSerial->setMinimumHeight(MemoSerial->fontMetrics().lineSpacing() * 4 +
                                 2 * MemoSerial->frameWidth() +
                                 int(2 * MemoSerial->document()->documentMargin()));

    EditCompany = new QLineEdit(this);
    EditCompany->setObjectName(QStringLiteral("EditCompany"));

    auto* os = new NamedComboBox(this);
    os->setValueSpoken(true);
    ComboBoxOS = os;
    ComboBoxOS->setObjectName(QStringLiteral("ComboBoxOS"));
    ComboBoxOS->setEditable(true);
    // The item list stays the fixed one, and typed text stays exactly as typed.
    ComboBoxOS->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxOS->setCompleter(nullptr);
    ComboBoxOS->addItems(osItems());
    ComboBoxOS->setMaxVisibleItems(int(osItems().size()));
    // The box is as wide as the room beside the version, not as its longest item.
    ComboBoxOS->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBoxOS->setMinimumContentsLength(8);
    ComboBoxOS->setCurrentIndex(-1);
    ComboBoxOS->setEditText(QString());

    EditVersion = new QLineEdit(this);
    EditVersion->setObjectName(QStringLiteral("EditVersion"));

    // The icon theme's pictures, the style's where it has none.
    BitBtnOK = new QPushButton(ThemeIcon::icon(QStringLiteral("dialog-ok"),
                                               style()->standardIcon(QStyle::SP_DialogOkButton)),
                               tr("OK"), this);
    BitBtnOK->setObjectName(QStringLiteral("BitBtnOK"));
    BitBtnOK->setDefault(true);

    BitBtnBounce = new QPushButton(bounceIcon(), tr("Bounce"), this);
    BitBtnBounce->setObjectName(QStringLiteral("BitBtnBounce"));
    BitBtnBounce->setIconSize(QSize(16, 16));

    BitBtnCancel =
        new QPushButton(ThemeIcon::icon(QStringLiteral("dialog-cancel"),
                                        style()->standardIcon(QStyle::SP_DialogCancelButton)),
                        tr("Cancel"), this);
    BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));

    LabelProgram = addLabel(this, "LabelProgram", tr("Program:"), EditProgram);
    LabelSerial = addLabel(this, "LabelSerial", tr("Serial:"), MemoSerial);
    LabelCompany = addLabel(this, "LabelCompany", tr("Company:"), EditCompany);
    LabelOS = addLabel(this, "LabelOS", tr("OS:"), ComboBoxOS);
    LabelVersion = addLabel(this, "LabelVersion", tr("Version:"), EditVersion);

    // Labels in a column of their own, as wide as the widest caption, so that a larger
    // font or a longer translation moves the fields instead of running into them. The
    // serial takes whatever height the window gives beyond the other rows.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 20, 30);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(10);
    grid->addWidget(LabelProgram, 0, 0);
    grid->addWidget(EditProgram, 0, 1);
    grid->addWidget(LabelSerial, 1, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(MemoSerial, 1, 1);
    grid->addWidget(LabelCompany, 2, 0);
    grid->addWidget(EditCompany, 2, 1);
    grid->addWidget(LabelOS, 3, 0);
    auto* osRow = new QHBoxLayout;
    osRow->setSpacing(6);
    osRow->addWidget(ComboBoxOS, 145);
    osRow->addSpacing(9);
    osRow->addWidget(LabelVersion);
    osRow->addWidget(EditVersion, 137);
    grid->addLayout(osRow, 3, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(14);
    buttonRow->addStretch(1);
    for (QPushButton* button : {BitBtnCancel, BitBtnBounce, BitBtnOK}) {
        button->setMinimumWidth(75);
        buttonRow->addWidget(button);
    }
    grid->setRowMinimumHeight(4, 9); // a wider gap above the buttons
    grid->addLayout(buttonRow, 5, 0, 1, 2);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);

    // The customary size and place, grown to whatever the font and texts need.
    resize(QSize(431, 275).expandedTo(minimumSizeHint()));
    move(195, 168);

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
    const TypedEntry typed{program(), serial(), company(), os(), version(), {}};
    TypedEntry::Refusal refusal;
    const auto entry = typed.encode(&refusal);
    if (!entry) {
        const std::pair<QString, QWidget*> fields[] = {{tr("Program"), EditProgram},
                                                       {tr("Serial"), MemoSerial},
                                                       {tr("Company"), EditCompany},
                                                       {tr("OS"), ComboBoxOS},
                                                       {tr("Version"), EditVersion}};
        const auto& [name, widget] = fields[refusal.field];
        prompts_->showError(cannotBeStoredMessage(refusal.character, name));
        widget->setFocus();
        return false;
    }
    handOver_->EntryProgram = entry->name;
    handOver_->EntrySerial = entry->record.serial();
    handOver_->EntryCompany = entry->record.company();
    handOver_->EntryOS = entry->record.os();
    handOver_->EntryVersion = entry->record.version();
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
