# Shared by the checks: codeOf(line) is the line as code, without comments
# (block comments also across lines) and with string and character literals
# emptied, so that neither is read as code.
FNR == 1 { inComment = 0 }

function codeOf(line,    out, start, end) {
  out = ""
  while (line != "") {
    if (inComment) {
      end = index(line, "*/")
      if (end == 0) { line = ""; break }
      line = substr(line, end + 2)
      inComment = 0
      continue
    }
    start = index(line, "/*")
    if (start == 0) { out = out line; break }
    out = out substr(line, 1, start - 1)
    line = substr(line, start + 2)
    inComment = 1
  }
  gsub(/'([^'\\]|\\.)+'/, "'c'", out)
  gsub(/"([^"\\]|\\.)*"/, "\"\"", out)
  sub(/\/\/.*$/, "", out)
  return out
}
