#!/usr/bin/env bash
# Builds the desk as it was before its HTTP layer moved to libmicrohttpd
# (Qt HTTP Server 6.4), so that the desk benchmarks measure the old program
# beside the new one in the same run.  The source of that commit is taken
# with `git archive` into build-bench-baseline/src (ignored by git, made
# again only when the commit changes), configured in Release and built for
# pralix-desk alone.  Prints the program's path as its last line; its own
# progress goes to standard error.
#
# PRALIX_DESK_BASELINE_COMMIT names another commit (default 4eed6d9, the
# last with desk/http/qt_http_server_adapter.*).
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=scripts/lib/packages.sh
source scripts/lib/packages.sh

commit=${PRALIX_DESK_BASELINE_COMMIT:-4eed6d9}
root="build-bench-baseline"
src=$root/src
build=$root/build

# The old desk's HTTP layer is Qt HTTP Server, which needs Qt WebSockets.
ensure_packages qt6-httpserver-dev qt6-websockets-dev >&2

full=$(git rev-parse --verify "$commit^{commit}")
if [ "$(cat "$src/.commit" 2>/dev/null || true)" != "$full" ]; then
  echo "desk baseline: the source of $commit into $src" >&2
  mkdir -p "$root"
  rm -rf "$src.partial"
  mkdir "$src.partial"
  git archive "$full" | tar -x -C "$src.partial"
  echo "$full" >"$src.partial/.commit"
  # Whole or not at all: a cut-short extraction is never taken for the source.
  rm -rf "$src" "$build"
  mv "$src.partial" "$src"
fi

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
fi
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DPRALIX_BUILD_BENCH=OFF \
  "${launcher[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target pralix-desk >&2
echo "$PWD/$build/desk/pralix-desk"
