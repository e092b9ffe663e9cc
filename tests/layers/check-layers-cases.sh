#!/usr/bin/env bash
# The layer check over scratch trees under the real layer table: each case writes one
# file whose second line is an include, and expects the check's exit status and, for a
# refusal, the line it must print.
# Usage: check-layers-cases.sh CHECK_SCRIPT TABLE SCRATCH_FOLDER
set -uo pipefail
check="$1"
table="$2"
scratch="$3"
failed=0

# file | second line | status | what the check prints (a refusal only)
cases=(
    'storage/Doc.cpp|#include "storage/WorkingCopy.h"|0|'
    'storage/Doc.cpp|#include "format/ListFormat.h"|0|'
    'app/Window.cpp|#include "format/FileError.h"|0|'
    'dialogs/Dialog.cpp|#include "settings/SettingsFile.h"|0|'
    'cli/Cli.cpp|#include "NumiraVersion.h"|0|'
    'format/Bytes.h|#include <QtCore/QString>|0|'
    'storage/Doc.cpp|#include "exchange/ListFile.h"|1|storage/Doc.cpp:2: storage includes exchange'
    'entries/Table.h|#include <storage/ListDocument.h>|1|entries/Table.h:2: entries includes storage'
    'format/Bytes.cpp|  #  include "app/TForm1.h"|1|format/Bytes.cpp:2: format includes app'
    'entries/Table.cpp|#include "../storage/WorkingCopy.h"|1|entries/Table.cpp:2: entries includes storage'
    'exchange/Csv.cpp|#include "settings/SettingsFile.h"|1|exchange/Csv.cpp:2: exchange includes settings'
    'settings/Ini.cpp|#include "exchange/ListFile.h"|1|settings/Ini.cpp:2: settings includes exchange'
    'settings/Sweep.cpp|#include "storage/WorkingCopyLock.h"|1|settings/Sweep.cpp:2: settings includes storage'
    'cli/Cli.cpp|#include "ui/UserPrompts.h"|1|cli/Cli.cpp:2: cli includes ui'
    'cli/Cli.cpp|#include "dialogs/TForm3.h"|1|cli/Cli.cpp:2: cli includes dialogs'
    'ui/Prompts.cpp|#include "cli/NumiraCli.h"|1|ui/Prompts.cpp:2: ui includes cli'
    'ui/Prompts.cpp|#include "dialogs/TForm3.h"|1|ui/Prompts.cpp:2: ui includes dialogs'
    'dialogs/Dialog.cpp|#include "app/TForm1.h"|1|dialogs/Dialog.cpp:2: dialogs includes app'
    'app/Window.cpp|#include "cli/NumiraCli.h"|1|app/Window.cpp:2: app includes cli'
    'extra/Thing.cpp|#include "format/ListFormat.h"|1|extra/Thing.cpp: folder extra is not in the layer table'
)

for row in "${cases[@]}"; do
    IFS='|' read -r file text want_status want_line <<<"$row"
    rm -rf "$scratch" && mkdir -p "$scratch/src/$(dirname "$file")"
    cp "$table" "$scratch/src/layers.txt"
    printf '// a file of the %s layer\n%s\n' "${file%%/*}" "$text" >"$scratch/src/$file"
    out="$(bash "$check" "$scratch/src" 2>&1)"
    status=$?
    if [[ "$status" != "$want_status" ]] || [[ -n "$want_line" && "$out" != *"$want_line"* ]] ||
        [[ "$want_status" == 0 && -n "$out" ]]; then
        echo "FAIL: $file with '$text': status $status, want $want_status; printed: $out"
        failed=1
    fi
done

# A table naming a folder before the folder it builds on is refused, not read in part.
rm -rf "$scratch" && mkdir -p "$scratch/src/format"
printf 'entries format\nformat\n' >"$scratch/src/layers.txt"
out="$(bash "$check" "$scratch/src" 2>&1)"
status=$?
if [[ "$status" != 2 || "$out" != *"entries builds on format, which is not listed before it"* ]]; then
    echo "FAIL: a table out of order: status $status, want 2; printed: $out"
    failed=1
fi

rm -rf "$scratch"
exit "$failed"
