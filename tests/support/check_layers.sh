#!/bin/sh
# Fails, naming each, when a file under src/ includes a header of a folder
# above its own (app, run, write, load, graph, input, base, from the top),
# or when the units of one folder (a header and its source) include each
# other in a cycle.
set -eu
src="$1"
rank() {
  case "$1" in
    app) echo 0 ;; run) echo 1 ;; write) echo 2 ;; load) echo 3 ;;
    graph) echo 4 ;; input) echo 5 ;; base) echo 6 ;; *) echo "" ;;
  esac
}
bad=0
for f in "$src"/*/*.h "$src"/*/*.cpp; do
  layer=$(basename "$(dirname "$f")")
  own=$(rank "$layer")
  [ -n "$own" ] || continue
  for inc in $(sed -n 's|^#include "\([a-z]*\)/.*|\1|p' "$f"); do
    other=$(rank "$inc")
    if [ -z "$other" ]; then
      echo "$f includes from '$inc/', which is no layer" >&2
      bad=1
    elif [ "$other" -lt "$own" ]; then
      echo "$f ($layer/) includes from '$inc/', a layer above it" >&2
      bad=1
    fi
  done
done
# Within a folder: one pair "unit included-unit" per include of a header of
# the same folder; tsort fails on a cycle and names its units.
for dir in "$src"/*/; do
  layer=$(basename "$dir")
  [ -n "$(rank "$layer")" ] || continue
  pairs=$(for f in "$dir"*.h "$dir"*.cpp; do
    [ -e "$f" ] || continue
    unit=$(basename "$f" | sed 's/\.[a-z]*$//')
    echo "$unit $unit"
    sed -n "s|^#include \"$layer/\\([a-z_0-9]*\\)\\.h\".*|$unit \\1|p" "$f"
  done)
  if ! loop=$(printf '%s\n' "$pairs" | tsort 2>&1 >/dev/null); then
    echo "$layer/: its units include each other in a cycle:" >&2
    printf '%s\n' "$loop" | sed -n 's|^tsort: \(-: \)\{0,1\}||p' >&2
    bad=1
  fi
done
exit $bad
