#!/bin/sh
# Opens a graph file in the Walrus built by walrus_test.sh, on an X display
# of its own, through WalrusDriver (see its head for the options), with HOME
# and Java's temporary files in a directory of its own that it removes.
#
#   open_in_walrus.sh DIR GRAPH OUT.png LOG [DRIVER_OPTION...]
#
# The driver's report goes to standard output; the exit status is its own
# (1 also when the display does not start, or when Java runs for longer
# than 230 s: the driver ends itself after 200 s, this is in case it
# cannot; ctest's timeout of the Walrus tests, 300 s, comes later still).
set -eu
dir=$1 graph=$2 png=$3 log=$4
shift 4
tmp=$(mktemp -d)
xvfb=
cleanup() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# HOME for Xvfb too: its GLX (Mesa) keeps a shader cache there.
mkdir "$tmp/home"
export HOME="$tmp/home" XDG_CACHE_HOME="$tmp/home/.cache"
# Xvfb takes the first free display and writes its number once it is ready.
Xvfb -displayfd 3 -screen 0 1000x1000x24 +extension GLX -nolisten tcp \
  3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
i=0
until [ -s "$tmp/display" ]; do
  i=$((i + 1))
  if [ $i -gt 200 ] || ! kill -0 "$xvfb" 2>/dev/null; then
    echo "open_in_walrus.sh: Xvfb did not start: $(cat "$tmp/xvfb.log")"
    exit 1
  fi
  sleep 0.05
done

# Java 17 runs Java 3D 1.5.2 only with these exports and opens (see the
# README of ../shared/walrus); Mesa draws in software. No performance data
# file in /tmp.
status=0
limit=230
DISPLAY=:$(head -1 "$tmp/display") LIBGL_ALWAYS_SOFTWARE=1 \
  timeout -k 10 "$limit" java -XX:-UsePerfData -Duser.home="$tmp/home" -Djava.io.tmpdir="$tmp" \
  -Djava.library.path=/usr/lib/jni \
  --add-exports java.desktop/sun.awt=ALL-UNNAMED \
  --add-opens java.desktop/sun.awt=ALL-UNNAMED \
  --add-opens java.desktop/sun.awt.X11=ALL-UNNAMED \
  --add-opens java.desktop/java.awt=ALL-UNNAMED \
  -cp "$(cat "$dir/walrus/classpath"):$dir/driver" \
  WalrusDriver "$graph" "$png" "$log" "$@" || status=$?
case $status in
  124 | 137) echo "open_in_walrus.sh: Walrus did not end within $limit s and was killed" ;;
esac
exit $status
