/*
 * Runs the search bar: it turns typing, keys and clicks into signals, and searches a document when
 * its owner calls runSearch. Return and the button ask for a search at once, while typing asks for
 * one only after a pause. runSearch reads the box and the check box afresh, then fills the
 * document's result list.
 */
#include "app/FindPanel.h"

#include "entries/EntrySearch.h"
#include "format/Cp1252.h"
#include "storage/ListDocument.h"
#include "ui/NamedComboBox.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

FindPanel::FindPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Panel3"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    Label3 = new QLabel(tr("Find:"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    QFont bold = Label3->font();
    bold.setBold(true);
    Label3->setFont(bold);
    ComboBox1 = new NamedComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setAccessibleName(tr("Find"));
    ComboBox1->setEditable(true);
    // The box adds nothing to its list by itself; remember() decides what enters the history.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setMinimumWidth(240);
    Label3->setBuddy(ComboBox1);
    CheckAllFields = new QCheckBox(tr("&All fields"), this);
    CheckAllFields->setObjectName(QStringLiteral("CheckAllFields"));
    CheckAllFields->setToolTip(tr("Search serial, company, OS and version too"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setToolTip(tr("Search"));
    SpeedButton1->setAccessibleName(tr("Search"));
    row->addWidget(Label3);
    row->addWidget(ComboBox1);
    row->addWidget(SpeedButton1);
    row->addWidget(CheckAllFields);
    row->addStretch(1);
    setTabOrder(ComboBox1, SpeedButton1);
    setTabOrder(SpeedButton1, CheckAllFields);
    // The button takes the focus only from the keyboard: a click leaves the cursor in the box.
    SpeedButton1->setFocusPolicy(Qt::TabFocus);
    ComboBox1->installEventFilter(this);
    connect(SpeedButton1, &QToolButton::clicked, this, &FindPanel::searchRequested);

    typingTimer_.setObjectName(QStringLiteral("SearchTimer"));
    typingTimer_.setSingleShot(true);
    typingTimer_.setInterval(SearchDelayMs);
    // Every change of the text restarts the single-shot timer, so the search is asked for once,
    // SearchDelayMs after the last change. QTimer::start is overloaded, and qOverload<>() picks
    // the form without an argument.
    connect(ComboBox1, &QComboBox::editTextChanged, &typingTimer_, qOverload<>(&QTimer::start));
    connect(&typingTimer_, &QTimer::timeout, this, &FindPanel::searchAsYouTypeRequested);
    connect(CheckAllFields, &QCheckBox::toggled, this, &FindPanel::searchAsYouTypeRequested);
}

bool FindPanel::allFields() const
{
    return CheckAllFields->isChecked();
}

void FindPanel::focusSearchBox()
{
    ComboBox1->setFocus(Qt::ShortcutFocusReason);
    ComboBox1->lineEdit()->selectAll();
}

QString FindPanel::searchText() const
{
    return ComboBox1->currentText();
}

// A text that differs from the one in the box starts the typing timer, just as typing does.
void FindPanel::setSearchText(const QString& text)
{
    ComboBox1->setEditText(text);
}

QStringList FindPanel::history() const
{
    QStringList items;
    for (int i = 0; i < ComboBox1->count(); ++i)
        items << ComboBox1->itemText(i);
    return items;
}

void FindPanel::setButtonIcon(const QIcon& icon)
{
    SpeedButton1->setIcon(icon);
}

void FindPanel::forget()
{
    typingTimer_.stop();
    ComboBox1->clear();
    ComboBox1->clearEditText();
}

// MatchFixedString compares whole texts without regard to case: with "Word" in the history, "word"
// is not added again and the order stays as it is. A new text goes to the top.
void FindPanel::remember(const QString& text)
{
    if (ComboBox1->findText(text, Qt::MatchFixedString) < 0) {
        ComboBox1->insertItem(0, text);
        ComboBox1->setEditText(text);
    }
}

// Returns the number of matches; the placeholder row shown for an empty result is not counted, so
// that case gives 0.
std::size_t FindPanel::runSearch(ListDocument& document, bool keepInHistory)
{
    const QString text = searchText();
    if (keepInHistory)
        remember(text);
    // Whatever asked for this search, it answers the text as it stands.
    typingTimer_.stop();
    EntryListModel& results = document.resultList();
    results.clear();
    // Text that the code page cannot hold occurs in no name.
    const auto needle = Cp1252::encode(text);
    std::vector<EntryId> found;
    const std::vector<EntryId>& rows = document.entryList().rows();
    // All fields are searched only while the document's file is open; otherwise the names alone
    // are. Without a needle neither search runs, and the empty result leads to the placeholder.
    if (needle && allFields() && document.FileOpen())
        found = document.findInAllFields(rows, *needle);
    else if (needle)
        found = EntrySearch::find(document.entries(), rows, *needle);
    // Counted here because the vector is moved into the result list below.
    const std::size_t matches = found.size();
    if (found.empty()) {
        results.showPlaceholder(tr("No matching items found"));
    } else {
        results.setRows(std::move(found));
        results.sortByName(true);
    }
    return matches;
}

bool FindPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ComboBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit searchRequested();
            return true;
        }
        // While the history list is open, Esc and Down are left to the box, so Esc does not close
        // the panel then.
        if (key == Qt::Key_Escape && !ComboBox1->view()->isVisible()) {
            emit closeRequested();
            return true;
        }
        // An arrow key may carry the keypad modifier, which must not count as one held by the
        // user. Alt+Down still differs from a plain Down and goes on to the box, which opens its
        // list.
        const auto modifiers = static_cast<QKeyEvent*>(event)->modifiers() & ~Qt::KeypadModifier;
        if (key == Qt::Key_Down && modifiers == Qt::NoModifier && !ComboBox1->view()->isVisible()) {
            emit resultsRequested();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
