# Sourced by scripts/test.sh: stages, each timed, run one after the other or
# beside each other, and at the end (on EXIT) a table of each stage's wall
# time, CPU time and the load when it ended, and whether it passed.
#   stage NAME COMMAND...     runs the command as a stage; returns its status
#   beside LABEL COMMAND...   runs the command (a stage, or a function of stages) beside what follows
#   finish PID                waits for what beside started; its failure sets failed=1
#   stage_done NAME           whether the stage has ended (passed or not)
# The caller sets failed=0 first; the table ends the script with its status.

stage_table=$(mktemp)
stages_started=$(date +%s)
stages_beside=()

# In a subshell of its own, whose waited-for children are what the stage ran:
# their clock ticks are its CPU time, and nothing of a job started beside it
# that happens to end meanwhile.
stage() {
    local name=$1
    shift
    (
        shell=$BASHPID start=$(date +%s) status=0
        "$@" || status=$?
        printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$name" "$start" "$(date +%s)" \
            "$(awk '{ print $16 + $17 }' "/proc/$shell/stat")" "$(cut -d' ' -f1 /proc/loadavg)" "$status" >> "$stage_table"
        exit "$status"
    )
}

stage_done() {
    grep -q "^$1"$'\t' "$stage_table"
}

# In a process group of its own (stopping it stops its compilers and its
# guest) but in this session, where its priority counts; its lines carry the
# label. Sets $beside to what finish takes.
beside() {
    local label=$1
    shift
    set -m
    ("$@") > >(sed -u "s/^/[$label] /") 2>&1 &
    beside=$!
    set +m
    stages_beside+=("$beside")
}

finish() {
    local status=0
    wait "$1" || status=$?
    [ "$status" = 0 ] || failed=1
    return "$status"
}

stages_report() {
    local status=$?
    for job in "${stages_beside[@]}"; do
        kill -- -"$job" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    echo
    local tick
    tick=$(getconf CLK_TCK)
    minutes() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }
    echo "Stages: from, minutes after the start; wall time; CPU time, all cores; the 1-minute load average at the end"
    printf '%-24s %6s %7s %7s %6s  %s\n' stage from wall cpu load result
    sort -t $'\t' -k2,2n "$stage_table" | while IFS=$'\t' read -r name start end ticks load code; do
        printf '%-24s %6s %7s %7s %6s  %s\n' "$name" "$(minutes $((start - stages_started)))" "$(minutes $((end - start)))" \
            "$(minutes $((ticks / tick)))" "$load" "$([ "$code" = 0 ] && echo passed || echo "FAILED ($code)")"
    done
    printf '%-24s %6s %7s %7s %6s\n' "the test command" 0:00 "$(minutes $(($(date +%s) - stages_started)))" "" "$(cut -d' ' -f1 /proc/loadavg)"
    rm -f "$stage_table"
    exit "$status"
}
trap stages_report EXIT
