# Sourced by the top-level scripts. phase TITLE LOG COMMAND...: prints one line for the
# phase, sends the command's own output (apt's, the compiler's) to build/logs/LOG, and
# on failure shows the end of that log and ends the script with the command's status.
logs="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/logs"
phase() {
  local title=$1 log=$logs/$2 status=0
  shift 2
  mkdir -p "$logs"
  echo "==> $title (log: $log)"
  "$@" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "==> $title failed (status $status); the end of $log:" >&2
    tail -n 40 "$log" >&2
    exit "$status"
  fi
}
