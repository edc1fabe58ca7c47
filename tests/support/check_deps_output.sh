#!/bin/sh
# tools/deps as root prints nothing on standard output, whether it installs
# or finds everything installed, so that tools/example's standard output is
# the graph file alone. The package manager, dpkg-query and id are stand-ins
# on PATH that say what they were asked. (As a user, through sudo or
# without it: Setup.DepsWithoutRoot... in tests/cli/fault_test.cpp.)
#
#   check_deps_output.sh SOURCE_DIR
set -eu
deps="$1/tools/deps"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/bin"
fail() { echo "check_deps_output: $*" >&2; exit 1; }

# fake NAME BODY: a stand-in command NAME on PATH.
fake() { printf '#!/bin/sh\n%s\n' "$2" > "$dir/bin/$1"; chmod +x "$dir/bin/$1"; }
fake apt-get 'echo "apt-get $*"; echo "apt-get $*" >> "$LOG"'
fake id 'echo 0'

# run CASE INSTALLED PACKAGE...: tools/deps as root, with dpkg-query
# reporting every package installed (yes) or none (no); its output lands in
# $dir/CASE.out and $dir/CASE.err, its status in $status.
run() {
  name=$1 installed=$2
  shift 2
  if [ "$installed" = yes ]; then
    fake dpkg-query 'printf "install ok installed"'
  else
    fake dpkg-query 'exit 1'
  fi
  : > "$dir/$name.log"
  status=0
  LOG="$dir/$name.log" PATH="$dir/bin:$PATH" sh "$deps" "$@" > "$dir/$name.out" 2> "$dir/$name.err" ||
    status=$?
  [ ! -s "$dir/$name.out" ] || fail "$name: standard output is not empty: $(cat "$dir/$name.out")"
}

# As root with packages missing: apt-get runs, all of it on standard error.
run install no pkg-a pkg-b
[ "$status" -eq 0 ] || fail "install: status $status"
grep -qx 'installing: pkg-a pkg-b' "$dir/install.err" || fail "install: no 'installing:' line"
grep -qx 'apt-get update' "$dir/install.err" || fail "install: apt-get update's output is not on stderr"
grep -qx 'apt-get install -y --no-install-recommends pkg-a pkg-b' "$dir/install.err" ||
  fail "install: apt-get install's output is not on stderr"
[ "$(wc -l < "$dir/install.log")" -eq 2 ] || fail "install: apt-get ran $(wc -l < "$dir/install.log") times"

# Everything installed: nothing runs, nothing is said.
run present yes pkg-a
[ "$status" -eq 0 ] || fail "present: status $status"
[ ! -s "$dir/present.log" ] || fail "present: apt-get ran"
[ ! -s "$dir/present.err" ] || fail "present: said $(cat "$dir/present.err")"
