"""Waiting for what a test awaits, in one place: until a condition holds, or
a limit passes and the test fails with what it waited for."""

import time

# How long anything a test awaits may take before the test gives up on it: a
# sanitized build in an emulated guest has been seen to need more than 20 s
# for a start-up; only the latency test holds actions to a real limit.
PATIENCE = 90


def wait_until(condition, what, timeout=PATIENCE, interval=0.1):
    """Calls condition every interval until it returns something true, and
    returns that. Fails with "timed out waiting until WHAT" (and the last
    value) once timeout seconds have passed. condition may raise to end the
    wait early, as when the process it watches has ended. A tenth of a second
    between looks: xdotool asking the X server twenty times a second has been
    seen to keep a window from mapping under a window manager."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting until {what} (last seen: {value!r})")
        time.sleep(interval)


def timed(condition, what, timeout=PATIENCE):
    """wait_until, and how long it took in seconds."""
    started = time.monotonic()
    wait_until(condition, what, timeout)
    return time.monotonic() - started
