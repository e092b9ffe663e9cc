#pragma once

#include <QString>

// Removes the working copies that runs of the program left in its folder.
class WorkingCopySweep
{
public:
    // Deletes the regular files directly in folder whose names end in ".nrq.rev" in any
    // letter case, except the file keep. Nothing else is touched: no folders, no links,
    // no names with more after ".nrq.rev". Failures are ignored; this only tidies up.
    static void run(const QString& folder, const QString& keep = {}) noexcept;
};
