#!/usr/bin/env bash
# The fuzz step (scripts/fuzz-run) over targets of our own that act as libFuzzer's do: each says INITED once its
# seeds have run, leaves with status 0 when SIGUSR1 asks it to, and ends with status 72 on an interrupt. A target
# is asked to end only after its seeds and once it has used its share of processor time, and never interrupted
# (libFuzzer's interrupt can hang a target inside its allocator); a target that fails, or ends with 72, is a
# finding; the step's line counts the findings.
set -u
fuzz_run=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/build/native/fuzz"
# A target: burns <seeds> processor ms, says INITED, then does <after>: "fuzz" burns until asked to end (or 20
# processor s), "fail" ends with 1, "72" ends with 72 by itself. In Python, which takes the interrupt even where the
# step's shell started it with the interrupt ignored (as libFuzzer does).
fake() {
  cat >"$work/build/native/fuzz/$1" <<FAKE
#!/usr/bin/env python3
import signal, sys, time
def interrupted(*_):
    print("run interrupted", flush=True)
    sys.exit(72)
signal.signal(signal.SIGINT, interrupted)
def asked(*_):
    print("INFO: libFuzzer: exiting as requested", flush=True)
    sys.exit(0)
signal.signal(signal.SIGUSR1, asked)
def burn(ms):
    end = time.process_time() + ms / 1000
    while time.process_time() < end:
        pass
burn($2)
print("#2 INITED cov: 1", flush=True)
after = "$3"
if after == "fuzz":
    # Its own end, as libFuzzer's time limit would end it: a step that never interrupts it fails, not hangs.
    burn(20000)
    sys.exit(0)
sys.exit(1 if after == "fail" else 72)
FAKE
  chmod +x "$work/build/native/fuzz/$1"
}
fake fuzz_plain 0 fuzz
fake fuzz_long_seeds 1500 fuzz
fake fuzz_crash 0 fail
fake fuzz_own_72 0 72

jobs=2 fuzz_budget=120 native_built=1 clock_ticks=$(getconf CLK_TCK) failures=0
summary=()
step() { echo "== $*"; }
cd "$work" || exit 1
. "$fuzz_run"
QOR_FUZZ_SECONDS=1 fuzz_steps >"$work/step.log" 2>&1

failed=0
check() { [ "$2" = "$3" ] || { echo "FAILED: $1: want '$3', got '$2'"; failed=1; }; }
status() { cut -d" " -f1 "$work/build/native/fuzz/$1.status" 2>/dev/null; }
used() { cut -d" " -f2 "$work/build/native/fuzz/$1.status" 2>/dev/null; }
check "a target that fuzzes until its share is used" "$(status fuzz_plain)" ok
check "a target whose seeds outlast its share" "$(status fuzz_long_seeds)" ok
check "a target that fails" "$(status fuzz_crash)" finding
check "a target that ends with 72 by itself" "$(status fuzz_own_72)" finding
# Asked to end only once its share was used, and never before its seeds had run.
for target in fuzz_plain fuzz_long_seeds; do
  grep -q "exiting as requested" "$work/build/native/fuzz/$target.log" || { echo "FAILED: $target was not asked to end"; failed=1; }
done
[ "$(used fuzz_plain)" -ge 1000000 ] 2>/dev/null || { echo "FAILED: fuzz_plain ended after $(used fuzz_plain) us of its 1 s"; failed=1; }
grep -q INITED "$work/build/native/fuzz/fuzz_long_seeds.log" ||
  { echo "FAILED: fuzz_long_seeds was asked to end before its seeds had run"; failed=1; }
check "the step's line" "${summary[*]}" "fuzz: 4 targets run from their seeds, 2 with findings (fuzz_crash fuzz_own_72)"
check "the findings fail the run" "$failures" 1
[ "$failed" -eq 0 ] && echo "fuzz-run: all cases passed" || cat "$work/step.log"
exit "$failed"
