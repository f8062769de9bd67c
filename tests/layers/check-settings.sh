#!/usr/bin/env bash
# The tests run the program as the user has it: every rig starts from the
# settings a fresh settings file gives, and a test that sets a setting says
# why. Read from the sources of tests/ and bench/:
#   setting unexplained  a setting (a member of the settings classes) written
#                        through an object named *settings or *config with no
#                        comment on the line or right above it (a run of
#                        such writes shares the comment above the run). The
#                        folders and remembered places (*Dir, *Directory,
#                        mru*, *WindowState) are not read: a test points them
#                        into its own folder so that nothing lands in the
#                        user's, which changes where, not how; nor what the
#                        unit tells (midiChannel, displayOffset: never stored);
#   tick without settings
#                        the editor tick made with no settings (null: no
#                        automatic pause, as no fresh settings file has it),
#                        with no comment saying why.
# Comments, string and character literals are not read as code.
#
# check-settings.sh [ROOT]
#   Prints file:line, the rule and the line for each hit; exits 1 if there is
#   one. ROOT is the top of the tree to read (default: this checkout).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="${1:-$(cd "$here/../.." && pwd)}"
cd "$root"

headers=()
for h in model/GlobalConfiguration.h model/Kr5GlobalConfiguration.h; do
  [ -f "$h" ] && headers+=("$h")
done
if [ ${#headers[@]} -eq 0 ]; then
  echo "check-settings: no settings class under $root" >&2
  exit 2
fi
# The settings' members: "type name = ...;", "type name{...};" or "type name;".
fields="$(sed -nE 's/^[[:space:]]*(bool|u?int[0-9]+_t|double|juce::String|ColorAssignments)[[:space:]]+([A-Za-z_][A-Za-z0-9_]*)[[:space:]]*(=|\{|;).*/\2/p' \
  "${headers[@]}" | grep -vE '(Dir|Directory|WindowState|FileName)$|^mru|^(midiChannel|displayOffset)$' | sort -u | paste -sd '|' -)"
[ -n "$fields" ] || { echo "check-settings: no settings member found" >&2; exit 2; }

present=()
for f in tests bench; do
  [ -d "$f" ] && present+=("$f")
done
[ ${#present[@]} -gt 0 ] || { echo "check-settings: no tests under $root" >&2; exit 2; }
# The layer checks' own small trees are read by their own proof, not here.
mapfile -d "" files < <(find "${present[@]}" -path tests/layers/fixtures -prune -o -type f \
  \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
[ ${#files[@]} -gt 0 ] || files=(/dev/null)

awk -v FIELDS="$fields" -f "$here/code-lines.awk" -f <(printf '%s\n' '
    BEGIN {
      B = "(^|[^A-Za-z0-9_])"
      R = "([A-Za-z0-9_]*([Ss]ettings|[Cc]onfig|[Cc]onfiguration)|getInstance[ \t]*\\([ \t]*\\))"
      setting = R "[ \t]*(\\.|->)[ \t]*(" FIELDS ")[ \t]*(=[^=]|[-+*/|&]=|\\.[ \t]*(clear|set[A-Za-z]*)[ \t]*\\()"
      tick = B "EditorTick[ \t]*(>[ \t]*)?[A-Za-z_]*[ \t]*[({][^;]*" B "nullptr[ \t]*[,)}]"
    }
    FNR == 1 { delete said; delete wrote }
    {
      code = codeOf($0)
      commented = ($0 ~ /\/\/[ \t]*[A-Za-z]/)
      onlyComment = (code ~ /^[ \t]*$/ && commented)
      what = ""
      if (code ~ setting) what = "setting unexplained"
      else if (code ~ tick) what = "tick without settings"
      # A comment line, or a write covered by one: what follows may lean on it.
      write = (code ~ (R "[ \t]*(\\.|->)[ \t]*[A-Za-z_]+[ \t]*=[^=]"))
      said[FNR] = onlyComment || ((what != "" || write) && (commented || said[FNR - 1]))
      if (what != "" && ! commented && ! said[FNR - 1]) {
        printf "%s:%d: %s: %s\n", FILENAME, FNR, what, $0
        hits++
      }
    }
    END { exit hits > 0 ? 1 : 0 }
') "${files[@]}"
