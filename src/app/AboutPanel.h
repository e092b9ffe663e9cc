#pragma once

#include <QFrame>
#include <QString>

class QLabel;

// The About panel beside the entry panel: the program's icon, name and version,
// the maker, and the home page, which opens when clicked. The entry panel shows
// the read-me text meanwhile; the window fills it.
class AboutPanel : public QFrame
{
    Q_OBJECT
public:
    explicit AboutPanel(QWidget* parent = nullptr);

    // The home page's address.
    QString url() const;

signals:
    void urlClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* VersionLabel = nullptr;
    QLabel* UrlLabel = nullptr;
};
