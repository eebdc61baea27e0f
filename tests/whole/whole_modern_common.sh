# Sourced by the runs of the Modern style (whole_modern.sh, whole_modern_pack.sh, whole_modern_startup.sh) after
# whole_common.sh and whole_checked.sh: the checked program with --graphics modern and a pack of the tests' pack
# writer ($pack_writer, whole_modern_pack.exe), the world of whole_play.sh's seed.
#   modern_prepare <run folder> <pack kind> <tool>...
#                  skipped (exit 77) without one of the tools; the screen, the prefix and the edition ($edition);
#                  the pack of that kind ("" the plain one, "looks", "startup") in $pack; the options of the
#                  run's start in start_options, the goldens' folder in golden, failed and seen 0
modern_prepare() {
  local folder=$1 kind=$2 tool
  shift 2
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "skipped: $tool is not installed"
      exit 77
    fi
  done
  whole_prepare "$folder" "$edition" bare
  export QOR64_CLOCK_START=20240301120000 QOR64_CHECKED_SEED=2
  golden=$root/tests/whole/golden
  failed=0
  seen=0
  pack=$run-pack
  whole_write "pack written" "$pack_writer" "$(winpath "$pack")" ${kind:+"$kind"} ||
    { echo "FAIL: the pack was not written"; exit 1; }
  start_options=(--graphics modern --modern-pack "$(winpath "$pack")")
}
