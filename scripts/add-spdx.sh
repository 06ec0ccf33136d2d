#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# add-spdx.sh [--check]: every source file of the tree names its licence in its first line (the
# second after a "#!" line), in the comment form of its language. Without an option it adds the
# line where it is missing and leaves the other files untouched, so running it twice changes
# nothing the second time. With --check it only lists the files without it and fails when there
# are any.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
licence="SPDX-License-Identifier: GPL-3.0-or-later"

check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files)
else
  mapfile -t files < <(find . \( -path './build*' -o -path './.git' -o -path './obj-*' \) -prune \
                         -o -type f -print | sed 's|^\./||')
fi

starts_with_shebang() {
  [ "$(head -c 2 "$1" | tr -d '\0')" = "#!" ]
}

# The comment that opens a line in `file`, or nothing for a file that is not source code (data,
# documents, fixtures read byte for byte).
comment_for() {
  local file=$1
  case "$file" in
    *.cpp | *.h | *.c | *.hpp | *.cc) echo "//" ;;
    CMakeLists.txt | */CMakeLists.txt | *.cmake | *.sh | *.py | *.cfg | debian/rules) echo "#" ;;
    *.s | *.inc) echo ";" ;;  # ca65 assembly and its include files
    *)
      # Programs without a suffix (.ci/run): shell scripts known by their "#!" line.
      if starts_with_shebang "$file"; then echo "#"; fi ;;
  esac
}

# True when the licence line is already among the first lines (after a "#!" line).
has_licence() {
  head -n 3 "$1" | grep -q "SPDX-License-Identifier:"
}

add_licence() {
  local file=$1 comment=$2 tmp
  tmp=$(mktemp "$file.XXXXXX")
  if starts_with_shebang "$file"; then
    { head -n 1 "$file"; echo "$comment $licence"; tail -n +2 "$file"; } >"$tmp"
  else
    { echo "$comment $licence"; cat "$file"; } >"$tmp"
  fi
  chmod --reference="$file" "$tmp"
  mv "$tmp" "$file"
}

missing=()
for file in "${files[@]}"; do
  [ -f "$file" ] || continue
  comment=$(comment_for "$file")
  [ -n "$comment" ] || continue
  has_licence "$file" && continue
  if ((check)); then
    missing+=("$file")
  else
    add_licence "$file" "$comment"
    missing+=("$file")
  fi
done

if ((check)); then
  if ((${#missing[@]})); then
    echo "No \"$licence\" line at the top (add it with scripts/add-spdx.sh):"
    printf '  %s\n' "${missing[@]}"
    exit 1
  fi
  exit 0
fi
echo "licence line added to ${#missing[@]} files"
