#pragma once

#include <QFrame>
#include <QString>

class EntryPanel;
class QLabel;

// The About panel beside the entry panel: the program's icon, name and version,
// the maker, and the home page, which opens when clicked. The entry panel shows
// the read-me text meanwhile. Its texts take the focus one by one, so that a screen
// reader reaches them with Tab; the home page is a link named by its address; Esc
// inside the panel asks to close it.
class AboutPanel : public QFrame
{
    Q_OBJECT
public:
    explicit AboutPanel(QWidget* parent = nullptr);

    // At least the customary width, and wider when the texts need it (a larger font,
    // a longer translation), so that none of them is cut.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

    // Fills the emptied entry panel with the program's own details and the read-me at
    // `readMe` (none when empty). Throws FileError when the read-me cannot be read; the
    // panel then shows the name alone.
    static void showIn(EntryPanel& panel, const QString& readMe);

    // The home page's address.
    QString url() const;
    // Moves the focus to the panel's first text.
    void enter();

signals:
    void urlClicked();
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int NarrowestWidth = 209;

    QLabel* VersionLabel = nullptr;
    QLabel* UrlLabel = nullptr;
};
