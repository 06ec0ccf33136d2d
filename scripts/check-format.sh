#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check-format.sh: fails, listing them, when C++ files of the tree are not formatted as
# .clang-format says (fix with: clang-format -i FILE...), or when source files do not name their
# licence in their first line (fix with: scripts/add-spdx.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
if ((${#files[@]} == 0)); then
  echo "No C++ files found under $root" >&2
  exit 1
fi
# One clang-format run for all files; its complaints name file:line:column.
status=0
report=$(clang-format --dry-run -Werror "${files[@]}" 2>&1) || status=$?
mapfile -t unformatted < <(sed -n \
  's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$report" | sort -u)
if ((${#unformatted[@]})); then
  echo "Not formatted as .clang-format says (fix with clang-format -i FILE...):"
  printf '  %s\n' "${unformatted[@]}"
  exit 1
fi
if ((status != 0)); then
  printf '%s\n' "$report" >&2
  echo "clang-format failed" >&2
  exit 1
fi
"$root/scripts/add-spdx.sh" --check
echo "${#files[@]} files formatted, every source file names its licence"
