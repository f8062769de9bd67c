#!/usr/bin/env bash
# Proves the checks on small trees: on fixtures/bad each reports exactly
# the lines marked "expect:" (and fails), on fixtures/clean each passes.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bad="$here/fixtures/bad"
clean="$here/fixtures/clean"
failed=0

# "file:line what" for every line marked "// expect: what" that this check
# reports.
expected() {
  local kind="$1"
  (cd "$bad" && { grep -rnE "// expect: $kind\$" --include='*.h' --include='*.cpp' . || true; } |
    sed -E 's|^\./([^:]+:[0-9]+):.*// expect: (.*)$|\1 \2|' | sort)
}

# Runs a check on the bad tree; it must exit 1 and report the expected lines.
expect_hits() {
  local script="$1" kind="$2" out rc=0
  out="$("$here/$script" "$bad")" || rc=$?
  if [ "$rc" -ne 1 ]; then
    echo "$script on fixtures/bad: exit $rc, expected 1"
    failed=1
  fi
  local got want
  got="$(printf '%s\n' "$out" | grep -E '^[a-z]+/[^:]+:[0-9]+: ' |
    sed -E 's/^([^:]+:[0-9]+): ([a-z]+ -> [a-z]+ \([a-z ]+\)|[a-z ]+):.*$/\1 \2/' | sort)"
  want="$(expected "$kind")"
  if [ "$got" != "$want" ]; then
    echo "$script on fixtures/bad reported:"
    printf '%s\n' "$got"
    echo "expected:"
    printf '%s\n' "$want"
    failed=1
  fi
}

expect_clean() {
  local script="$1" out rc=0
  out="$("$here/$script" "$clean")" || rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "$script on fixtures/clean: exit $rc, expected 0"
    printf '%s\n' "$out"
    failed=1
  fi
}

expect_hits check-includes.sh '[a-z]+ -> [a-z]+ \([a-z ]+\)'
expect_hits check-numbers.sh '(notification|case|command id|request record)'
expect_hits check-mirror.sh 'mirror field'
expect_clean check-includes.sh
expect_clean check-numbers.sh
expect_clean check-mirror.sh

# The settings check reads a comment as the word that explains a setting, so
# its marks are listed beside its tree rather than written on the lines.
settings_tree="$here/fixtures/settings"
out="$("$here/check-settings.sh" "$settings_tree/bad")" && rc=0 || rc=$?
got="$(printf '%s\n' "$out" | grep -E '^[a-z]+/[^:]+:[0-9]+: ' | sed -E 's/^([^:]+:[0-9]+): ([a-z ]+):.*$/\1 \2/' | sort)"
if [ "$rc" -ne 1 ] || [ "$got" != "$(sort "$settings_tree/bad/expected.txt")" ]; then
  echo "check-settings.sh on fixtures/settings/bad: exit $rc, reported:"
  printf '%s\n' "$got"
  failed=1
fi
if ! out="$("$here/check-settings.sh" "$settings_tree/clean")"; then
  echo "check-settings.sh on fixtures/settings/clean failed:"
  printf '%s\n' "$out"
  failed=1
fi

# The table mode lists the edges and never fails.
table="$("$here/check-includes.sh" --table "$bad")" || { echo "--table failed"; failed=1; }
for edge in 'midi +-> model +1  <- up' 'editor +-> dialogs +1  <- across panes' 'app +-> editor +1$'; do
  if ! printf '%s\n' "$table" | grep -qE "$edge"; then
    echo "--table lacks: $edge"
    failed=1
  fi
done

[ "$failed" -eq 0 ] && echo "Every check reports the marked lines and passes the clean tree."
exit "$failed"
