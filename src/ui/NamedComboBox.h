#pragma once

#include <QComboBox>

// An editable combo box that assistive tools know by its accessible name. Qt's own
// interface names an editable combo box after the text it holds on this platform, so
// the find box would be heard as whatever was searched last; here the name stays and the
// text is the value.
class NamedComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit NamedComboBox(QWidget* parent = nullptr);
};
