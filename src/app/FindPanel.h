#pragma once

#include <QFrame>
#include <QString>
#include <QTimer>

#include <cstddef>

class ListDocument;
class NamedComboBox;
class QCheckBox;
class QIcon;
class QLabel;
class QToolButton;

// The find panel over the lists: the search box with the texts searched before, the
// "All fields" choice and the button that runs the search. Enter in the box runs it
// too, and a pause in typing (SearchDelayMs after the last change) asks for a search
// of what stands in the box so far; Esc asks to leave search mode and Down to go on to
// the results. The search fills
// the document's result list.
class FindPanel : public QFrame
{
    Q_OBJECT
public:
    static constexpr int SearchDelayMs = 150;

    explicit FindPanel(QWidget* parent = nullptr);

    // The text in the search box.
    QString searchText() const;
    void setSearchText(const QString& text);
    // The texts searched before, newest first; a text is kept once, letter case ignored.
    QStringList history() const;
    void setButtonIcon(const QIcon& icon);
    // Whether fields are searched too, not names alone.
    bool allFields() const;
    // Puts the cursor in the search box, its text selected.
    void focusSearchBox();
    // Empties the search box and the texts searched before (a locked list's words).
    void forget();

    // Searches the entry list's rows for the box's text and fills the result list with
    // the matches in ascending name order, or with the placeholder row when there are
    // none. A search the user asked for (`keepInHistory`) keeps the text in the history;
    // one that follows the typing does not. Returns the number of matches. Reading a
    // field may fail with FileError.
    std::size_t runSearch(ListDocument& document, bool keepInHistory);

    // The pause in typing; tests fire it themselves.
    QTimer& typingTimer() { return typingTimer_; }

signals:
    // Enter or the Search button.
    void searchRequested();
    // The typing paused or the choice of fields changed.
    void searchAsYouTypeRequested();
    // Esc in the search box.
    void closeRequested();
    // Down in the search box (Alt+Down opens its history): on to the results.
    void resultsRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void remember(const QString& text);

    QLabel* Label3 = nullptr;
    NamedComboBox* ComboBox1 = nullptr;
    QCheckBox* CheckAllFields = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QTimer typingTimer_;
};
