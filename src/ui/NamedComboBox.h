#pragma once

#include <QComboBox>

class Announcer;

// An editable combo box that assistive tools know by its accessible name. Qt's own
// interface names an editable combo box after the text it holds on this platform, so
// the find box would be heard as whatever was searched last; here the name stays and the
// text is the value.
//
// A screen reader reads a combo box in a dialog by its name alone, and an arrow key that
// changes the choice says nothing. With its value spoken, a box describes itself by its
// choice or text (a screen reader reads it after the box's label), a box of fixed choices
// is also named with its choice ("Separator: Semicolon (;)"), and a change of choice is
// told: the name changes, and the choice is announced while the box has the focus.
class NamedComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit NamedComboBox(QWidget* parent = nullptr);

    bool valueSpoken() const { return valueSpoken_; }
    void setValueSpoken(bool spoken);

private:
    bool valueSpoken_ = false;
    Announcer* announcer_ = nullptr;
};
