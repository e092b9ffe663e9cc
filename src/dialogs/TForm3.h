#pragma once

#include <QDialog>

// The add-entry dialog.
class TForm3 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    // Outcome of a showing, kept on the shared instance: 0 Cancel, 1 OK, 2 Bounce.
    int Tag = 0;
};
