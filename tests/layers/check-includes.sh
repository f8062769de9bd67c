#!/usr/bin/env bash
# The include layering. A source folder includes its own folder and the
# folders below it, never one above it, and a pane never includes another
# pane. Lowest first:
#   midi < model < requests       the headless core
#   sim                           the simulated unit, on top of the core
#   skin < ui < widgets
#   editor, dialogs, librarian, exchange   the panes, side by side
#   app
# tools/, bench/, fuzz/ and tests/ may include anything and are not read.
# The command root (app/Kr5CommandTarget.*) keeps the chain and the shared
# rules only: from the pane folders it includes the areas' command targets
# (*CommandTarget.h), never a pane.
#
# check-includes.sh [--table] [ROOT]
#   Prints every include that runs against the layering (file:line and the
#   folder -> folder edge) and the folder -> folder include counts; exits 1
#   if there is one. --table prints only the counts and exits 0.
#   ROOT is the top of the tree to read (default: this checkout).
set -euo pipefail

table_only=0
if [ "${1:-}" = "--table" ]; then
  table_only=1
  shift
fi
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"
cd "$root"

folders=(midi model requests sim skin ui widgets editor dialogs librarian exchange app)
present=()
for f in "${folders[@]}"; do
  [ -d "$f" ] && present+=("$f")
done
if [ ${#present[@]} -eq 0 ]; then
  echo "check-includes: no source folder under $root" >&2
  exit 2
fi

# file<TAB>line<TAB>included path, for every quoted include of every header
# and source.
mapfile -d "" files < <(find "${present[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.inl' -o -name '*.cpp' -o -name '*.cc' \) -print0 | sort -z)
[ ${#files[@]} -gt 0 ] || files=(/dev/null)
awk '
    /^[ \t]*#[ \t]*include[ \t]*"/ {
      path = $0
      sub(/^[^"]*"/, "", path)
      sub(/".*$/, "", path)
      print FILENAME "\t" FNR "\t" path
    }' "${files[@]}" |
  awk -F '\t' -v table_only="$table_only" '
    BEGIN {
      # Rank of each folder; the panes share one.
      n = split("midi:1 model:2 requests:3 sim:4 skin:5 ui:6 widgets:7 editor:8 dialogs:8 librarian:8 exchange:8 app:9 " \
                "tools:10 bench:10 fuzz:10 tests:10", pairs, " ")
      for (i = 1; i <= n; i++) {
        split(pairs[i], kv, ":")
        rank[kv[1]] = kv[2] + 0
        order[i] = kv[1]
      }
      ordered = n
      pane["editor"] = pane["dialogs"] = pane["librarian"] = pane["exchange"] = 1

      # The one edge allowed against the ranks. The device-state mirror
      # decodes the replies of the unit straight into the effect model (value
      # stores, modifier slots, scene states, value labels) and the settings
      # (MIDI channel, display offset); an interface in midi/ would restate
      # half of the effect model. The header of the mirror stays free of model/.
      exceptionFile[1] = "^midi/DeviceManager[A-Za-z]*\\.cpp$"
      exceptionTo[1] = "model"
      exceptions = 1
      bad = 0
    }
    {
      file = $1; line = $2; path = $3
      split(file, parts, "/")
      from = parts[1]
      while (substr(path, 1, 3) == "../")
        path = substr(path, 4)
      if (index(path, "/") == 0)
        next
      to = substr(path, 1, index(path, "/") - 1)
      if (to == from || to == "." )
        next
      count[from SUBSEP to]++
      seen[to] = 1
      why = ""
      if (!(to in rank))
        why = "not a folder of the layering"
      else if (rank[to] > rank[from])
        why = "up"
      else if (rank[to] == rank[from] && (from in pane))
        why = "across panes"
      else if (file ~ /^app\/Kr5CommandTarget\.(h|cpp)$/ && (to in pane) && path !~ /CommandTarget\.h$/)
        why = "pane in the command root"
      if (why == "")
        next
      for (e = 1; e <= exceptions; e++)
        if (file ~ exceptionFile[e] && to == exceptionTo[e]) {
          excepted[from SUBSEP to] = 1
          why = ""
        }
      if (why == "")
        next
      flagged[from SUBSEP to] = why
      if (!table_only)
        printf "%s:%s: %s -> %s (%s): #include \"%s\"\n", file, line, from, to, why, $3
      bad++
    }
    END {
      if (!table_only && bad > 0)
        print ""
      print "Folder -> folder includes (from -> to: count):"
      for (i = 1; i <= ordered; i++)
        for (j = 1; j <= ordered; j++) {
          key = order[i] SUBSEP order[j]
          if (!(key in count))
            continue
          note = ""
          if (key in flagged)
            note = "  <- " flagged[key]
          else if (key in excepted)
            note = "  (the listed exception)"
          printf "  %-10s -> %-10s %4d%s\n", order[i], order[j], count[key], note
        }
      for (k in count) {
        split(k, fk, SUBSEP)
        if (!(fk[2] in rank))
          printf "  %-10s -> %-10s %4d  <- not a folder of the layering\n", fk[1], fk[2], count[k]
      }
      if (table_only)
        exit 0
      if (bad > 0) {
        printf "\n%d include(s) run against the layering.\n", bad
        exit 1
      }
      print "\nThe includes follow the layering."
    }'
