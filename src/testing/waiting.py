"""Waiting for what a test awaits, rather than for a fixed time."""

import time


def wait_until(condition, timeout, what, interval=0.05):
    """Returns condition()'s first true value, checked every interval, or fails
    the test with `what` once the timeout is over."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"{what}: not within {timeout} s")
        time.sleep(interval)
