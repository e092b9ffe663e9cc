#include "app/EntryPanel.h"

#include "format/Cp1252.h"
#include "format/TypedEntry.h"
#include "storage/ListDocument.h"
#include "ui/ThemeIcon.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <limits>

EntryPanel::EntryPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("PanelProgram"));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignTop);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    const auto addField = [this, form](QWidget* field, const char* name, const QString& label,
                                       const QString& accessibleName, QWidget* beside = nullptr) {
        field->setObjectName(QString::fromLatin1(name));
        auto* l = new QLabel(label, this);
        l->setBuddy(field);
        field->setAccessibleName(accessibleName);
        if (!beside) {
            form->addRow(l, field);
            return;
        }
        auto* row = new QHBoxLayout();
        row->addWidget(field, 1);
        row->addWidget(beside, 0, Qt::AlignTop);
        form->addRow(l, row);
    };
    EditProgram = new QLineEdit(this);
    EditProgram->setReadOnly(true);
    addField(EditProgram, "EditProgram", tr("Program:"), tr("Program"));
    MemoSerial = new QPlainTextEdit(this);
    MemoSerial->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoSerial->setTabChangesFocus(true);
    CopySerial =
        new QPushButton(ThemeIcon::icon(QStringLiteral("edit-copy")), tr("Copy serial"), this);
    CopySerial->setObjectName(QStringLiteral("CopySerial"));
    const QKeySequence copyKey(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
    CopySerial->setToolTip(tr("Copy the serial to the clipboard (%1)")
                               .arg(copyKey.toString(QKeySequence::NativeText)));
    CopySerial->setEnabled(false);
    addField(MemoSerial, "MemoSerial", tr("Serial:"), tr("Serial"), CopySerial);
    EditCompany = new QLineEdit(this);
    addField(EditCompany, "EditCompany", tr("Company:"), tr("Company"));
    EditOS = new QLineEdit(this);
    addField(EditOS, "EditOS", tr("OS:"), tr("OS"));
    EditVersion = new QLineEdit(this);
    addField(EditVersion, "EditVersion", tr("Version:"), tr("Version"));
    // A line edit cuts its text at 32,767 characters unless told otherwise; a field of a
    // list may be longer, and Apply must store it whole.
    for (QLineEdit* edit : {EditProgram, EditCompany, EditOS, EditVersion})
        edit->setMaxLength(std::numeric_limits<int>::max());
    column->addLayout(form, 1);

    auto* buttons = new QHBoxLayout();
    BitBtnUndo = new QPushButton(ThemeIcon::icon(QStringLiteral("edit-undo")), tr("Undo"), this);
    BitBtnUndo->setObjectName(QStringLiteral("BitBtnUndo"));
    BitBtnApply =
        new QPushButton(ThemeIcon::icon(QStringLiteral("dialog-ok-apply")), tr("Apply"), this);
    BitBtnApply->setObjectName(QStringLiteral("BitBtnApply"));
    BitBtnUndo->setEnabled(false);
    BitBtnApply->setEnabled(false);
    buttons->addStretch(1);
    buttons->addWidget(BitBtnUndo);
    buttons->addWidget(BitBtnApply);
    column->addLayout(buttons);

    setTabOrder(EditProgram, MemoSerial);
    setTabOrder(MemoSerial, CopySerial);
    setTabOrder(CopySerial, EditCompany);
    setTabOrder(EditCompany, EditOS);
    setTabOrder(EditOS, EditVersion);
    setTabOrder(EditVersion, BitBtnUndo);
    setTabOrder(BitBtnUndo, BitBtnApply);

    for (QWidget* w : {static_cast<QWidget*>(EditProgram), static_cast<QWidget*>(MemoSerial),
                       static_cast<QWidget*>(EditCompany), static_cast<QWidget*>(EditOS),
                       static_cast<QWidget*>(EditVersion), static_cast<QWidget*>(BitBtnUndo),
                       static_cast<QWidget*>(BitBtnApply)})
        w->installEventFilter(this);
    for (QLineEdit* line : {EditCompany, EditOS, EditVersion})
        connect(line, &QLineEdit::textEdited, this, &EntryPanel::userChanged);
    connect(MemoSerial, &QPlainTextEdit::textChanged, this, [this] {
        if (!filling_)
            userChanged();
    });
    connect(BitBtnApply, &QPushButton::clicked, this, &EntryPanel::applyClicked);
    connect(BitBtnUndo, &QPushButton::clicked, this, &EntryPanel::undoClicked);
    connect(CopySerial, &QPushButton::clicked, this, &EntryPanel::copySerialClicked);
}

// Changes only which entry the panel stands for; the fields keep their text, so a caller that
// switches entries has to fill them itself.
void EntryPanel::setEntry(EntryId id)
{
    entry_ = id;
    CopySerial->setEnabled(entry_ != NoEntry);
}

QString EntryPanel::serialForCopy() const
{
    return MemoSerial->toPlainText();
}

QString EntryPanel::program() const
{
    return EditProgram->text();
}

void EntryPanel::setProgram(const QString& text)
{
    EditProgram->setText(text);
}

QString EntryPanel::serial() const
{
    QString s = MemoSerial->toPlainText();
    // Breaks are first brought down to a bare LF; without this step an existing CR LF would come
    // out of the next one as CR CR LF.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return s;
}

void EntryPanel::showSerialLines(const QStringList& lines)
{
    QString text = lines.join(QLatin1Char('\n'));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shownEndsWithBreak_ = text.endsWith(QLatin1Char('\n'));
    if (MemoSerial->toPlainText() == text) {
        MemoSerial->document()->setModified(false);
        return;
    }
    filling_ = true;
    MemoSerial->setPlainText(text);
    filling_ = false;
    // A screen reader reads the line the caret is on when the box takes the focus.
    MemoSerial->moveCursor(QTextCursor::Start);
}

// Neither the entry nor the notes on the shown layout change here, and the scroll bar policy stays
// on until setSerialScrolls(false) is called.
void EntryPanel::showLongText(const QString& text)
{
    setSerialScrolls(true);
    filling_ = true;
    MemoSerial->setPlainText(text);
    filling_ = false;
}

QString EntryPanel::company() const
{
    return EditCompany->text();
}

void EntryPanel::setCompany(const QString& text)
{
    EditCompany->setText(text);
}

QString EntryPanel::os() const
{
    return EditOS->text();
}

void EntryPanel::setOS(const QString& text)
{
    EditOS->setText(text);
}

QString EntryPanel::version() const
{
    return EditVersion->text();
}

void EntryPanel::setVersion(const QString& text)
{
    EditVersion->setText(text);
}

namespace {
// A field given the text it already holds is left alone: each change is told to
// assistive tools, and a screen reader that is told too much at once drops the rest,
// an outcome's announcement among it.
void setIfChanged(QLineEdit* edit, const QString& text)
{
    if (edit->text() != text)
        edit->setText(text);
    edit->setModified(false);
}
} // namespace

void EntryPanel::clear()
{
    setIfChanged(EditProgram, QString());
    if (!MemoSerial->document()->isEmpty()) {
        filling_ = true;
        MemoSerial->clear();
        filling_ = false;
    }
    MemoSerial->document()->setModified(false);
    setIfChanged(EditCompany, QString());
    setIfChanged(EditOS, QString());
    setIfChanged(EditVersion, QString());
    // Nothing of the list is shown any more, so there is nothing to apply to.
    forgetShown();
}

void EntryPanel::wipe()
{
    clear();
    // setText drops a line edit's undo history; the serial box keeps its own until told.
    for (QLineEdit* edit : {EditProgram, EditCompany, EditOS, EditVersion})
        edit->setText(QString());
    MemoSerial->document()->clearUndoRedoStacks();
}

void EntryPanel::forgetShown()
{
    setEntry(NoEntry);
    shownCut_ = false;
    shownExtraFields_ = 0;
    shownFromResults_ = false;
    shownEndsWithBreak_ = false;
    setApplyEnabled(false);
}

QSize EntryPanel::minimumSizeHint() const
{
    // Never narrower than its layout needs: a fixed minimum would let the splitter cut
    // the buttons' texts in a longer language.
    return QFrame::minimumSizeHint().expandedTo(QSize(NarrowestWidth, 0));
}

void EntryPanel::showEntry(ListDocument& document, EntryId id, bool fromResultList)
{
    const QString name = Cp1252::decode(document.entries().name(id));
    bool cut = false;
    QList<QByteArray> fields;
    try {
        fields = document.readEntry(id, fieldShowLimit_, &cut).fields();
    } catch (...) {
        // What could be shown: the name alone.
        clear();
        setEntry(id);
        setProgram(name);
        throw;
    }
    // The fields are given their new texts over the old ones (the same entry shown again
    // changes nothing), in the state of an emptied panel.
    forgetShown();
    setEntry(id);
    setIfChanged(EditProgram, name);
    QString company;
    QString os;
    QString version;
    shownExtraFields_ = std::max<qsizetype>(0, fields.size() - 4);
    shownFromResults_ = fromResultList;
    const QString mark = QStringLiteral("???");
    QStringList serialLines;
    for (qsizetype n = 0; n < fields.size(); ++n) {
        const QString text = Cp1252::decode(fields[n]);
        switch (n) {
        case 0:
            serialLines << text;
            break;
        case 1:
            company = text;
            break;
        case 2:
            os = text;
            break;
        case 3:
            version = text;
            break;
        default:
            serialLines << mark + text + (fromResultList ? mark : QString());
        }
    }
    setIfChanged(EditCompany, company);
    setIfChanged(EditOS, os);
    setIfChanged(EditVersion, version);
    showSerialLines(serialLines);
    shownCut_ = cut;
    // The fields show what is stored: a cursor key alone is no change to ask about.
    markUnchanged();
}

std::optional<EntryRecord> EntryPanel::typedRecord(Refusal& refusal) const
{
    QString typedSerial = serial();
    // A line break the user left after the last line is no line of the serial; one that
    // was shown belongs to it, so an unchanged serial stays unchanged.
    if (!shownEndsWithBreak_ && typedSerial.endsWith(QStringLiteral("\r\n")))
        typedSerial.chop(2);
    const QString mark = QStringLiteral("???");
    QStringList serialLines;
    QStringList extras;
    for (const QString& line : typedSerial.split(QStringLiteral("\r\n"))) {
        if (extras.size() < shownExtraFields_ && line.startsWith(mark)) {
            QString field = line.mid(mark.size());
            // The closing mark is optional, as the user may have deleted it. A line of six
            // question marks loses three at each end and gives an empty field, which is still kept
            // so that later fields hold their position.
            if (shownFromResults_ && field.endsWith(mark))
                field.chop(mark.size());
            extras << field;
        } else {
            serialLines << line;
        }
    }
    TypedEntry typed;
    typed.serial = serialLines.join(QStringLiteral("\r\n"));
    typed.company = company();
    typed.os = os();
    typed.version = version();
    typed.beyondFourth = extras;
    typed.serialEnd = TypedEntry::SerialEnd::AsTyped;
    TypedEntry::Refusal refused;
    const auto stored = typed.encode(&refused);
    if (!stored) {
        QString field;
        // Turns the refused field into the translated name that the caller can show to the user.
        switch (refused.field) {
        case TypedEntry::Refusal::Program: // the name is not Apply's to change
        case TypedEntry::Refusal::Serial:
            field = tr("Serial");
            break;
        case TypedEntry::Refusal::Company:
            field = tr("Company");
            break;
        case TypedEntry::Refusal::OS:
            field = tr("OS");
            break;
        case TypedEntry::Refusal::Version:
            field = tr("Version");
            break;
        case TypedEntry::Refusal::BeyondFourth:
            // Counted from one after the four fixed fields, so index 0 reads "Field 5".
            field = tr("Field %1").arg(5 + refused.beyondFourthIndex);
            break;
        }
        refusal = {refused.character, field};
        return std::nullopt;
    }
    return stored->record;
}

// The modified flags are what the key-release filter looks at, so they are cleared along with the
// buttons; with a flag left set, the next key release in that field would enable Apply again.
void EntryPanel::markUnchanged()
{
    EditProgram->setModified(false);
    MemoSerial->document()->setModified(false);
    EditCompany->setModified(false);
    EditOS->setModified(false);
    EditVersion->setModified(false);
    setApplyEnabled(false);
}

void EntryPanel::setApplyEnabled(bool enabled)
{
    const bool changed = BitBtnApply->isEnabled() != enabled;
    // A button that goes off with the focus would hand it to the next control of the
    // window (the path box): it stays in the panel, on the last field.
    if (!enabled && (BitBtnApply->hasFocus() || BitBtnUndo->hasFocus()))
        EditVersion->setFocus(Qt::OtherFocusReason);
    BitBtnApply->setEnabled(enabled);
    BitBtnUndo->setEnabled(enabled);
    if (changed)
        emit applyEnabledChanged(enabled);
}

void EntryPanel::userChanged()
{
    // With no entry shown, typing has nothing it could be applied to, so the buttons stay off.
    if (entry_ != NoEntry)
        setApplyEnabled(true);
}

bool EntryPanel::applyEnabled() const
{
    return BitBtnApply->isEnabled();
}

void EntryPanel::setSerialScrolls(bool scrolls)
{
    MemoSerial->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded
                                                   : Qt::ScrollBarAlwaysOff);
    // A long text is read whole lines at a time: in the fixed-width font its tables are
    // written in, at least LongTextColumns wide, wrapped between words. There is no
    // entry's serial to copy meanwhile, so the button makes room.
    MemoSerial->setFont(scrolls ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont());
    MemoSerial->setWordWrapMode(scrolls ? QTextOption::WordWrap
                                        : QTextOption::WrapAtWordBoundaryOrAnywhere);
    int width = 0;
    if (scrolls) {
        const int frame =
            2 * MemoSerial->frameWidth() + 2 * int(MemoSerial->document()->documentMargin());
        width = MemoSerial->fontMetrics().horizontalAdvance(QString(LongTextColumns, u'x')) +
                frame + MemoSerial->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
    }
    MemoSerial->setMinimumWidth(width);
    CopySerial->setVisible(!scrolls);
}

// Two jobs on the watched widgets: Ctrl+Return on key press, and noticing changed text on key
// release. Releases are looked at but passed on, so the widgets still get them.
bool EntryPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ControlModifier)) {
            // As the Apply button: only while there is something to apply.
            if (applyEnabled())
                emit applyClicked();
            // Swallowed even when there is nothing to apply, so the memo never takes Ctrl+Return
            // as input of its own.
            return true;
        }
    }
    if (event->type() == QEvent::KeyRelease && watched != EditProgram && watched != BitBtnUndo &&
        watched != BitBtnApply) {
        // Past the exclusions above, a watched widget is the memo or one of the three editable
        // line edits, which is what makes the cast valid.
        const bool modified = watched == MemoSerial
                                  ? MemoSerial->document()->isModified()
                                  : static_cast<QLineEdit*>(watched)->isModified();
        // A key release never disables the buttons.
        if (modified && entry_ != NoEntry)
            setApplyEnabled(true);
    }
    return QFrame::eventFilter(watched, event);
}
