# shellcheck shell=bash
# Sourced by bench/run and bench/page for --baseline REV: builds a second
# revision of the project, to be timed beside the current tree.
#
# baseline_build REV DIR TARGET... checks REV out as a detached git worktree
# in DIR/baseline-SHA/src, builds the targets there in Release into
# DIR/baseline-SHA/build and sets baseline_dir (that build directory) and
# baseline_name (REV's short hash). A later call for the same commit reuses
# both, so that only the first comparison against a revision pays for its
# build; a worktree left broken or edited is made again. Remove one with
# `git worktree remove DIR/baseline-SHA/src`; a cache directory deleted as
# a whole is forgotten by the `git worktree prune` here.
baseline_build() {
  local rev=$1 dir=$2 sha src
  shift 2
  if ! sha=$(git rev-parse --verify --quiet "$rev^{commit}"); then
    echo "bench: no such revision: $rev" >&2
    exit 2
  fi
  baseline_name=$(git rev-parse --short "$sha")
  src="$dir/baseline-$sha/src"
  baseline_dir="$dir/baseline-$sha/build"
  git worktree prune
  if [ ! -f "$src/.git" ] || [ "$(git -C "$src" rev-parse HEAD 2>/dev/null)" != "$sha" ] ||
     [ -n "$(git -C "$src" status --porcelain 2>/dev/null)" ]; then
    git worktree remove --force "$src" 2>/dev/null || rm -rf "$src"
    git worktree prune
    mkdir -p "$(dirname "$src")"
    git worktree add --detach --quiet "$src" "$sha"
  fi
  cmake -S "$src" -B "$baseline_dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$baseline_dir" --target "$@" -j "$(nproc)" >/dev/null
}
