#pragma once

#include <QString>

// Questions about paths that opening, importing and the window all ask.
namespace FilePaths {
// The path names an existing file, not a folder.
bool namesFile(const QString& path);
// Both paths name the same existing file, however they are spelled.
bool sameFile(const QString& a, const QString& b);
} // namespace FilePaths
