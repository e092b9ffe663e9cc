#pragma once

#include "settings/Registry.h"

#include <QString>

#include <functional>

// Registers the list-file type ".NRQ" under the root of the user's file types, so that
// opening a list from the desktop starts programPath with the list's path. The five keys
// are written in a fixed order, then committed; registered runs after the commit and
// before the registry is released (the caller records there that the registration is
// done). A key that cannot be written, or a commit that fails, raises the registry's
// error at that step: nothing after it runs, registered included, so the next start
// tries again.
void RegisterFileType(Registry& registry, const QString& programPath,
                      const std::function<void()>& registered = {});
