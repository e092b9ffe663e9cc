#pragma once

#include <QIODevice>
#include <QStringList>

// numira-cli: lists read, searched, checked, exported and extended from the command line,
// on the core alone. `arguments` is the whole command line, the program first; output goes
// to `out`, messages and errors to `err`. Returns the exit status: 0 done, 1 nothing found
// (show, find) or damage found (check), 2 an error (bad arguments, a file that cannot be
// read or written, a list that is none, text a list cannot hold).
namespace NumiraCli {
enum Status { Done = 0, NotFound = 1, Damaged = 1, Failed = 2 };

int run(const QStringList& arguments, QIODevice& out, QIODevice& err);
} // namespace NumiraCli
