#pragma once

#include <QString>

struct BackupSettings;
class UserPrompts;

// A save of the list killed after its new file was complete and before it replaced the list
// leaves that file beside it (ListBackups::newerLeftover). Before the list is opened its user
// chooses: use it (it becomes the list, the list as it was kept as a version) or remove it.
// Closing the question decides nothing: the opening keeps it among the versions, as an
// opener that asks no one does. Throws BackupError or FileError when it cannot be put in the
// list's place; the list and the leftover are then as they were.
namespace LeftoverSave {
void offer(const QString& listPath, const BackupSettings& settings, UserPrompts& prompts);
} // namespace LeftoverSave
