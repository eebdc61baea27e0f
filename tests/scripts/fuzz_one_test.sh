#!/usr/bin/env bash
# scripts/fuzz-one over a stand-in for a libFuzzer target (python3): it runs the seeds, prints INITED (in two
# pieces, as a line may be read half-written), then "fuzzes" until ended, and says for how long. A
# target whose seeds outlast its time still fuzzes past them; a target ended after its time is no finding, a
# crash in the seeds or while fuzzing is, and so is one that does not end by the signal.
set -u
script=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cat >"$dir/target" <<'PY'
#!/usr/bin/env python3
import os, signal, sys, time
mode = os.environ["FAKE_MODE"]
start = time.monotonic()
steps = 0
inited = None
def ended(*_):
    # Tenths of a second fuzzed, by this process's own clock, rounded down; then the signal's own end.
    print("ended %d tenths past the seeds" % int((time.monotonic() - inited) * 10 if inited else -1), flush=True)
    if mode == "bad-end":
        sys.exit(1)
    signal.signal(signal.SIGTERM, signal.SIG_DFL)
    os.kill(os.getpid(), signal.SIGTERM)
signal.signal(signal.SIGTERM, ended)
print("args " + " ".join(sys.argv[1:]), flush=True)
time.sleep(float(os.environ.get("FAKE_SEEDS", "0")))
if mode == "crash-in-seeds":
    print("deadly signal in a seed", flush=True); sys.exit(1)
if mode == "143-in-seeds":
    sys.exit(143)
print("#8\tINI", end="", flush=True)
time.sleep(0.2)
print("TED cov: 1", flush=True)
inited = time.monotonic()
if mode == "ends":
    print("Done", flush=True); sys.exit(0)
limit = next((float(a.split("=")[1]) for a in sys.argv[1:] if a.startswith("-max_total_time=")), 0)
while True:
    time.sleep(0.01)
    steps += 1
    if limit and time.monotonic() - start > limit:  # libFuzzer's own limit
        print("Done", flush=True); sys.exit(0)
    if mode == "crash-fuzzing" and steps == 5:
        print("deadly signal while fuzzing", flush=True); sys.exit(1)
PY
chmod +x "$dir/target"
failed=0
# case: mode, seconds of seeds, the target's time in microseconds, the status wanted, a line the log must hold
check() {
  local what=$1 mode=$2 seeds=$3 time_us=$4 want=$5 line=$6 got
  FAKE_MODE=$mode FAKE_SEEDS=$seeds bash "$script" "$time_us" "$dir/log" "$dir/target" -timeout=60 corpus seeds
  got=$?
  if [ "$got" != "$want" ] || ! grep -Eq "$line" "$dir/log"; then
    echo "FAILED: $what (status $got, want $want; the log wants /$line/)"; sed 's/^/  | /' "$dir/log"; failed=1
  fi
}
# The script waits at least 1 s past the INITED it read, which comes after the target wrote it, and at least
# the target's time from before the target started: lower bounds, whatever the machine's load.
check "its seeds outlast its time: it fuzzes 1 s past them" long 0.5 100000 0 '^ended (1[0-9]|[2-9][0-9]) tenths'
check "quick seeds: it fuzzes until its time ends" long 0 4000000 0 '^ended ([2-9][0-9]|[1-9][0-9][0-9]) tenths'
check "its arguments pass on, with libFuzzer's limit a minute later" long 0 1500000 0 \
  '^args -max_total_time=61 -handle_term=0 -timeout=60 corpus seeds$'
check "a target that ends by itself" ends 0 500000 0 '^Done$'
check "a crash in the seeds is a finding" crash-in-seeds 0 500000 1 '^deadly signal in a seed$'
check "a crash while fuzzing is a finding" crash-fuzzing 0 3000000 1 '^deadly signal while fuzzing$'
check "ended, it must end by the signal" bad-end 0 300000 1 '^ended '
check "status 143 without the signal is a finding" 143-in-seeds 0 300000 1 '^args'
[ "$failed" -eq 0 ] && echo "fuzz-one: all cases passed"
exit "$failed"
