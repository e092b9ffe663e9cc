#pragma once

#include "ui/QtUserPrompts.h"

// The real prompts, the window's own dialogs among them.
class WindowPrompts final : public QtUserPrompts
{
public:
    std::optional<ImportRequest> chooseColumns(CsvPreview& preview,
                                               const StartMap& startMap) override;
};
