#!/usr/bin/env bash
# Requests, commands and cases go by name in the GUI folders, never by bare
# numbers:
#   notification  the numeric request notifications (getNotification,
#                 beginCodeOf, endCodeOf, requestStoppedCode, xyPasteBeginCode,
#                 xyPasteEndCode): the GUI listens to typed request events;
#   case          a case label that is an integer literal;
#   command id    a literal given where a command id goes: to a command API,
#                 as the id of a menu or key row, compared with or added to a
#                 command id, or in a list of command ids;
#   request record  a request started bare (startRequest, restartRequest,
#                 setArgs), or a field of a request written through
#                 getRequest: the GUI starts a request with its argument
#                 record (start(SetParamArgs{...})) and never writes into one.
# Comments, string and character literals are not read.
#
# check-numbers.sh [ROOT]
#   Prints file:line, the rule and the line for each hit; exits 1 if there is
#   one. ROOT is the top of the tree to read (default: this checkout).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="${1:-$(cd "$here/../.." && pwd)}"
cd "$root"

folders=(app ui skin widgets editor dialogs librarian exchange)
present=()
for f in "${folders[@]}"; do
  [ -d "$f" ] && present+=("$f")
done
if [ ${#present[@]} -eq 0 ]; then
  echo "check-numbers: no GUI folder under $root" >&2
  exit 2
fi

mapfile -d "" files < <(find "${present[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.inl' -o -name '*.cpp' -o -name '*.cc' \) -print0 | sort -z)
[ ${#files[@]} -gt 0 ] || files=(/dev/null)
awk -f "$here/code-lines.awk" -f <(printf '%s\n' '
    BEGIN {
      # No \b and no {n} in every awk: B is a word boundary before a token,
      # ID a literal in the command id ranges (1000-2999).
      B = "(^|[^A-Za-z0-9_])"
      ID = "[12][0-9][0-9][0-9]"
      N = "(0[xX][0-9A-Fa-f]+|[0-9]+)[uUlL]*"
      # Names that hold a command id.
      V = "(id|cmd|commandId|commandID|menuItemID|itemId|[A-Za-z_]*[Cc]ommand[A-Za-z_]*)"
      CMP = "[ \t]*(==|!=|<=|>=|<|>)[ \t]*"

      rules = 0
      rule[++rules] = B "(getNotification|beginCodeOf|endCodeOf)[ \t]*\\("; what[rules] = "notification"
      rule[++rules] = B "(requestStoppedCode|xyPasteBeginCode|xyPasteEndCode)" "($|[^A-Za-z0-9_])"; what[rules] = "notification"
      rule[++rules] = B "case[ \t(]+[-+]?[ \t]*" N "[ \t)]*:"; what[rules] = "case"
      rule[++rules] = B "(startRequest|restartRequest|setArgs)[ \t]*\\("; what[rules] = "request record"
      # Assigned to, or changed in place; only the progress text is for callers to word.
      rule[++rules] = B "getRequest[ \t]*\\([^)]*\\)[ \t]*\\.[ \t]*[A-Za-z_]+[ \t]*(=[^=]|[-+*/|&]=|\\.[ \t]*(add|addArray|set|clear|append|reset)[ \t]*\\()"; what[rules] = "request record"
      unless[rules] = "getRequest[ \t]*\\([^)]*\\)[ \t]*\\.[ \t]*progressText"
      # A literal handed to a command API (any literal: 0 is no command either).
      rule[++rules] = B "(invoke|invokeDirectly|getCommandForID|addCommandItem|ApplicationCommandInfo|InvocationInfo|setCommandTarget[A-Za-z]*|commandStatusChanged|getCommandInfo|isCommandActive|perform[A-Za-z]*Command|invokeCommand|runCommand|postCommandMessage)[ \t]*[({][ \t]*(\\([A-Za-z_:]+\\)[ \t]*)?[-+]?[0-9]"; what[rules] = "command id"
      rule[++rules] = B "(InvocationInfo|ApplicationCommandInfo)[ \t]+[A-Za-z_]+[ \t]*[({][ \t]*[0-9]"; what[rules] = "command id"
      # A menu or key row whose id is a literal: KR5_ITEM(1100, ...), {1108, "Rename", ...}, {1000, 'S', ...}.
      rule[++rules] = B "[A-Z0-9_]*ITEM[A-Z0-9_]*[ \t]*\\([ \t]*[0-9]"; what[rules] = "command id"
      rule[++rules] = "\\{[ \t]*" ID "[ \t]*,[ \t]*(\"|'"'"'|juce::KeyPress|KeyPress)"; what[rules] = "command id"
      # Compared with, or counted from, a command id.
      rule[++rules] = B V CMP "\\(?[ \t]*" ID "($|[^0-9])"; what[rules] = "command id"
      rule[++rules] = B ID CMP V "($|[^A-Za-z0-9_])"; what[rules] = "command id"
      rule[++rules] = B V "[ \t]*[-+][ \t]*" ID "($|[^0-9])"; what[rules] = "command id"
      rule[++rules] = B ID "[ \t]*\\+[ \t]*[A-Za-z_]"; what[rules] = "command id"
      # Sizes in powers of two are no command ids.
      unless[rules] = B "(1024|2048)[ \t]*\\+"
      # A list of command ids.
      rule[++rules] = "[Cc]ommand[A-Za-z_]*[ \t]*\\[[ \t]*\\][ \t]*=[ \t]*\\{[ \t]*" ID; what[rules] = "command id"
      rule[++rules] = B V "[ \t]*:[ \t]*\\{[ \t]*" ID; what[rules] = "command id"
      hits = 0
    }
    {
      code = codeOf($0)
      for (r = 1; r <= rules; r++)
        if (code ~ rule[r] && !((r in unless) && code ~ unless[r])) {
          printf "%s:%d: %s: %s\n", FILENAME, FNR, what[r], $0
          hits++
          break
        }
    }
    END {
      if (hits > 0) {
        printf "\n%d bare number(s) where a name belongs.\n", hits
        exit 1
      }
      print "No bare numbers where a name belongs."
    }') "${files[@]}"
