#!/usr/bin/env bash
# The user's documents name every command and import format that numira-cli offers, as
# its own help lists them: both manual pages, the read-me and the package description.
#   check-docs.sh NUMIRA_CLI BUILD_DIR README
set -euo pipefail
cli=$1
build=$2
readme=$3

# "Commands:" in the help: a command is the first word of a line indented by two.
commands=$("$cli" --help | sed -n '/^Commands:/,/^[^ C]/p' | sed -n 's/^  \([a-z][a-z-]*\) .*/\1/p')
# The import's --format values: "csv, json, xlsx or list".
formats=$("$cli" import --help | tr '\n' ' ' | sed -n 's/.*The file.s format: \([^(]*\)(.*/\1/p' |
          tr ',' ' ' | sed 's/ or / /g')
[ -n "$commands" ] || { echo "FAIL: no commands in numira-cli --help" >&2; exit 1; }
[ -n "$formats" ] || { echo "FAIL: no formats in numira-cli import --help" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
description=$scratch/package-description
sed -n '/CPACK_DEBIAN_PACKAGE_DESCRIPTION/,/")/p' "$build/CPackConfig.cmake" >"$description"

failures=0
for doc in "$build/desktop/man/numira.1" "$build/desktop/man/numira-cli.1" "$readme" "$description"; do
  [ -s "$doc" ] || { echo "FAIL: $doc is missing or empty" >&2; failures=$((failures + 1)); continue; }
  text=$(sed 's/\\-/-/g' "$doc")
  for word in $commands $formats; do
    if ! grep -qwi -- "$word" <<<"$text"; then
      echo "FAIL: $(basename "$doc") does not name $word" >&2
      failures=$((failures + 1))
    fi
  done
done
[ "$failures" -eq 0 ] || exit 1
echo "commands:" $commands "; formats:" $formats
