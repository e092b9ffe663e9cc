#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;

// The user guide in a window of its own: the read-me as formatted text (UserGuideText)
// and a find box under it. Typing in the box finds the text as typed from where the
// search stands; Enter and F3 find the next place, Shift+Enter and Shift+F3 the one
// before, going round at the ends, and a line beside the box says when the text is not
// there. Ctrl+F puts the cursor in the box; Esc closes the window.
class UserGuideWindow : public QWidget
{
    Q_OBJECT
public:
    explicit UserGuideWindow(QWidget* parent = nullptr);

    // Shows the read-me's text, formatted, from its top.
    void setGuide(const QString& plainText);
    // Finds the find box's text after (or before) the selection. Returns whether found.
    bool findNext(bool backwards = false);
    // Puts the cursor in the find box, its text selected.
    void focusFindBox();

    QTextBrowser* text() const { return GuideText; }

private:
    // The found place, or that there is none, said beside the box.
    void showFound(bool found);

    QTextBrowser* GuideText = nullptr;
    QLabel* FindLabel = nullptr;
    QLineEdit* GuideFind = nullptr;
    QPushButton* FindPrevious = nullptr;
    QPushButton* FindNext = nullptr;
    QLabel* FindStatus = nullptr;
};
