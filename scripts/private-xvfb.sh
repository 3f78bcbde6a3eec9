# Sourced: start_private_xvfb DIR [WIDTHxHEIGHT] starts an Xvfb (1024x640 unless given)
# on a free display number (-displayfd picks it), sets xvfb_pid and exports DISPLAY.
# The caller stops it.
start_private_xvfb() {
    exec 3> "$1/display"
    Xvfb -displayfd 3 -screen 0 "${2:-1024x640}x24" -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    for _ in $(seq 100); do [ -s "$1/display" ] && break; sleep 0.1; done
    export DISPLAY=:$(cat "$1/display")
}
