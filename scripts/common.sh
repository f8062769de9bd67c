# Shared by scripts/test and scripts/run. KR5_JOBS overrides the number of
# parallel jobs (all cores by default).
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${KR5_JOBS:-$(nproc 2>/dev/null || echo 2)}
# ccache hits across clones in other folders (juce_core's use of __DATE__
# would otherwise make it miss everywhere).
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=time_macros

# True while an editor runs on the settings under config folder $1: it holds
# the lock beside its settings file.
editor_runs_on() {
  local lock="$1/Quorvin Audio/KR5-Edit/KR5-Edit.lock"
  [[ -e $lock ]] && ! flock -n "$lock" true
}
