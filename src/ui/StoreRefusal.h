#pragma once

#include <QString>

// The message both windows give when a field holds a character that a list file
// cannot hold (outside the code page, or a separator byte).
QString cannotBeStoredMessage(const QString& character, const QString& field);
