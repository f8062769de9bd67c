#!/usr/bin/env bash
# The panes read the unit's state through the read-only mirror view in their
# services (PresetMirrorView), never from the request engine's fields:
#   mirror field  a field of PresetManager (or of the mirror under it) read
#                 through a pointer or reference to the manager, in editor,
#                 dialogs, librarian, exchange or widgets. The effect model
#                 and the engine, which panes also write to, come from
#                 getEffectModel() and getEngine().
# Comments and string literals are not read.
#
# check-mirror.sh [ROOT]
#   Prints file:line, the rule and the line for each hit; exits 1 if there is
#   one. ROOT is the top of the tree to read (default: this checkout).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="${1:-$(cd "$here/../.." && pwd)}"
cd "$root"

folders=(editor dialogs librarian exchange widgets)
present=()
for f in "${folders[@]}"; do
  [ -d "$f" ] && present+=("$f")
done
if [ ${#present[@]} -eq 0 ]; then
  echo "check-mirror: no pane folder under $root" >&2
  exit 2
fi

mapfile -d "" files < <(find "${present[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.inl' -o -name '*.cpp' -o -name '*.cc' \) -print0 | sort -z)
[ ${#files[@]} -gt 0 ] || files=(/dev/null)
awk -f "$here/code-lines.awk" -f <(printf '%s\n' '
    BEGIN {
      # The names the panes give the manager, and the fields the view serves.
      OWNER = "(^|[^A-Za-z0-9_])(presetManager|presets|manager|getPresetManager[ \t]*\\([ \t]*\\))[ \t]*(->|\\.)[ \t]*"
      FIELD = "(effects|midi|graph|xyClipboardValues|xyBlockId|firmware|firmwareKnown|presetName|presetNames|" \
              "presetDump|presetEpoch|lastParamReply|statusWords|fsGridRecords|gridBlockIds|cpuLoad|tempo|" \
              "userCabNames|systemInfo|suppressPresetChange|modifierUpdate)"
      rule = OWNER FIELD "($|[^A-Za-z0-9_(])"
      hits = 0
    }
    {
      code = codeOf($0)
      if (code ~ rule) {
        printf "%s:%d: mirror field: %s\n", FILENAME, FNR, $0
        hits++
      }
    }
    END {
      if (hits > 0) {
        printf "\n%d read(s) of the request engine where the mirror view belongs.\n", hits
        exit 1
      }
      print "The panes read the unit through the mirror view."
    }') "${files[@]}"
