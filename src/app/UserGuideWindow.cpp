/*
 * Builds a window that shows the guide as HTML and searches it. The constructor creates the
 * widgets and leads typing, Enter, the buttons and the shortcuts to findNext, so there is one
 * search path. The text cursor in GuideText is the search's only state: a match becomes its
 * selection, and the next search goes on from there. setGuide fills the document and puts that
 * cursor at the top, and showFound reports each search's outcome.
 */
#include "app/UserGuideWindow.h"

#include "app/UserGuideText.h"

#include "NumiraVersion.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextCursor>
#include <QVBoxLayout>

// Qt::Window makes this a top-level window even when it has a parent; the parent still owns and
// deletes it.
UserGuideWindow::UserGuideWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("UserGuideWindow"));
    setWindowTitle(tr("User guide \u2014 %1").arg(QString::fromLatin1(Numira::Title)));
    setAccessibleName(tr("User guide"));
    auto* column = new QVBoxLayout(this);

    GuideText = new QTextBrowser(this);
    GuideText->setObjectName(QStringLiteral("GuideText"));
    GuideText->setAccessibleName(tr("User guide"));
    // Activating a link must not make the browser load another document in place of the guide.
    GuideText->setOpenLinks(false);
    // Read with the keyboard as with the mouse: a caret to move and select with.
    GuideText->setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    column->addWidget(GuideText, 1);

    auto* findRow = new QHBoxLayout();
    FindLabel = new QLabel(tr("&Find:"), this);
    FindLabel->setObjectName(QStringLiteral("GuideFindLabel"));
    GuideFind = new QLineEdit(this);
    GuideFind->setObjectName(QStringLiteral("GuideFind"));
    GuideFind->setAccessibleName(tr("Find in the user guide"));
    GuideFind->setClearButtonEnabled(true);
    FindLabel->setBuddy(GuideFind);
    FindPrevious = new QPushButton(tr("&Previous"), this);
    FindPrevious->setObjectName(QStringLiteral("GuideFindPrevious"));
    const QKeySequence nextKey(Qt::Key_F3), previousKey(Qt::SHIFT | Qt::Key_F3);
    FindPrevious->setToolTip(
        tr("Find the place before (%1)").arg(previousKey.toString(QKeySequence::NativeText)));
    FindNext = new QPushButton(tr("&Next"), this);
    FindNext->setObjectName(QStringLiteral("GuideFindNext"));
    FindNext->setToolTip(
        tr("Find the next place (%1)").arg(nextKey.toString(QKeySequence::NativeText)));
    FindStatus = new QLabel(this);
    FindStatus->setObjectName(QStringLiteral("GuideFindStatus"));
    findRow->addWidget(FindLabel);
    findRow->addWidget(GuideFind, 1);
    findRow->addWidget(FindPrevious);
    findRow->addWidget(FindNext);
    findRow->addWidget(FindStatus);
    column->addLayout(findRow);
    setTabOrder(GuideText, GuideFind);
    setTabOrder(GuideFind, FindPrevious);
    setTabOrder(FindPrevious, FindNext);

    connect(GuideFind, &QLineEdit::textEdited, this, [this] {
        // As typed, the search starts again where the found place begins.
        QTextCursor at = GuideText->textCursor();
        // setPosition also drops the selection. With "ab" found at 10 to 12, typing "c" searches
        // from 10 and can find "abc" there; from 12 it would be passed over.
        at.setPosition(at.selectionStart());
        GuideText->setTextCursor(at);
        if (GuideFind->text().isEmpty())
            FindStatus->clear();
        else
            findNext();
    });
    // returnPressed carries no modifiers, so the state of Shift is asked of the application.
    connect(GuideFind, &QLineEdit::returnPressed, this,
            [this] { findNext(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier); });
    // clicked passes a checked flag; the lambda drops it, so it cannot arrive as backwards.
    connect(FindNext, &QPushButton::clicked, this, [this] { findNext(); });
    connect(FindPrevious, &QPushButton::clicked, this, [this] { findNext(true); });
    const auto shortcut = [this](const QKeySequence& key, auto slot) {
        auto* s = new QShortcut(key, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence::Find, [this] { focusFindBox(); });
    shortcut(nextKey, [this] { findNext(); });
    shortcut(previousKey, [this] { findNext(true); });
    shortcut(QKeySequence(Qt::Key_Escape), [this] { close(); });

    // About eighty characters a line and thirty lines: the read-me's own measure.
    const QFontMetrics metrics(GuideText->font());
    resize(metrics.averageCharWidth() * 88, metrics.lineSpacing() * 32);
}

void UserGuideWindow::setGuide(const QString& plainText)
{
    // toHtml joins the lines of a paragraph, so a phrase broken over two lines of the plain text
    // can be found as one.
    GuideText->setHtml(UserGuideText::toHtml(plainText));
    GuideText->moveCursor(QTextCursor::Start);
}

void UserGuideWindow::focusFindBox()
{
    GuideFind->setFocus(Qt::ShortcutFocusReason);
    GuideFind->selectAll();
}

bool UserGuideWindow::findNext(bool backwards)
{
    const QString text = GuideFind->text();
    if (text.isEmpty())
        return false;
    // No case flag is set, so "guide" also finds "Guide". An empty box has returned before this,
    // leaving the status line as it was.
    const QTextDocument::FindFlags flags =
        backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    bool found = GuideText->find(text, flags);
    if (!found) {
        // Round from the other end.
        const QTextCursor before = GuideText->textCursor();
        // moveCursor gives up the current place, so it is copied first and put back when the
        // second search fails too; a miss then leaves the reader where they were. If the text
        // occurs once, going round finds the same place again.
        GuideText->moveCursor(backwards ? QTextCursor::End : QTextCursor::Start);
        found = GuideText->find(text, flags);
        if (!found)
            GuideText->setTextCursor(before);
    }
    showFound(found);
    return found;
}

void UserGuideWindow::showFound(bool found)
{
    FindStatus->setText(found ? QString() : tr("Not found"));
    if (found)
        return;
    // The label does not take the focus, so a screen reader is told of its new text by an event.
    // It is sent on each miss, even when the label already said "Not found" and its text did not
    // change.
    QAccessibleEvent said(FindStatus, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&said);
}
