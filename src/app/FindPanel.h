#pragma once

#include <QFrame>
#include <QString>

#include <cstddef>

class ListDocument;
class QComboBox;
class QIcon;
class QLabel;
class QToolButton;

// The find panel over the lists: the search box with the texts searched before,
// and the button that runs the search. Enter in the box runs it too. The search
// fills the document's result list.
class FindPanel : public QFrame
{
    Q_OBJECT
public:
    explicit FindPanel(QWidget* parent = nullptr);

    // The text in the search box.
    QString searchText() const;
    void setSearchText(const QString& text);
    // The texts searched before, newest first; a text is kept once, letter case ignored.
    QStringList history() const;
    void setButtonIcon(const QIcon& icon);

    // Keeps the box's text in the history, searches the names of the entry list's
    // rows for it and fills the result list with the matches in ascending name
    // order, or with the placeholder row when there are none. Returns the number
    // of matches.
    std::size_t runSearch(ListDocument& document);

signals:
    void searchRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void remember(const QString& text);

    QLabel* Label3 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
};
