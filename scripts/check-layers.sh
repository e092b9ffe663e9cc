#!/usr/bin/env bash
# Fails when a file under the source folder includes a folder its own folder does not
# build on (upwards or across), as the layer table says, or lies in a folder the table
# does not name. Every such include is printed as "file:line: what"; exit status 1 then,
# 2 when the table itself is wrong, 0 when all is in order.
# Usage: check-layers.sh [SOURCE_FOLDER [TABLE]]  (default: src and src/layers.txt)
set -euo pipefail
src="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"
table="${2:-$src/layers.txt}"
if [[ ! -d "$src" || ! -f "$table" ]]; then
    echo "check-layers.sh: no folder $src or no table $table" >&2
    exit 2
fi

declare -A allowed # folder -> " itself and every folder below it "
while read -r layer below; do
    [[ -z "$layer" || "$layer" == \#* ]] && continue
    set -- $below
    reach=" $layer "
    for b in "$@"; do
        if [[ -z "${allowed[$b]+x}" ]]; then
            echo "$table: $layer builds on $b, which is not listed before it" >&2
            exit 2
        fi
        reach+="${allowed[$b]# }"
    done
    allowed[$layer]="$reach"
done <"$table"

status=0
sources=(-name '*.h' -o -name '*.cpp' -o -name '*.hpp' -o -name '*.cc')
while IFS= read -r -d '' file; do
    rel="${file#"$src"/}"
    layer="${rel%%/*}"
    if [[ -z "${allowed[$layer]+x}" ]]; then
        echo "$rel: folder $layer is not in the layer table $table"
        status=1
    fi
done < <(find "$src" -mindepth 2 -type f \( "${sources[@]}" \) -print0)

# "#include "x/..."", <x/...> or "../x/...": the first folder named is the layer.
include='^[[:space:]]*#[[:space:]]*include[[:space:]]*["<](\.\./)*([A-Za-z_]+)/'
while IFS=: read -r file line text; do
    rel="${file#"$src"/}"
    layer="${rel%%/*}"
    [[ "$rel" == */* && -n "${allowed[$layer]+x}" && "$text" =~ $include ]] || continue
    target="${BASH_REMATCH[2]}"
    [[ -n "${allowed[$target]+x}" ]] || continue # not one of ours: Qt, the system
    if [[ "${allowed[$layer]}" != *" $target "* ]]; then
        echo "$rel:$line: $layer includes $target, which $layer does not build on"
        status=1
    fi
done < <(find "$src" -mindepth 2 -type f \( "${sources[@]}" \) -print0 |
    sort -z | xargs -0 -r grep -HnE "$include" || true)
exit "$status"
