#!/bin/sh
# Fails, naming each, when a file under src/ includes a header of a folder
# above its own: app, run, write, load, graph, input, base, from the top.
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
exit $bad
