"""Bounded waits for a condition: every check of the real terminals waits this way."""

import time

POLL_INTERVAL = 0.02


class CheckFailed(Exception):
    pass


class StartFailed(CheckFailed):
    """The terminal emulator itself did not come up."""


def wait_until(condition, what, timeout):
    """Polls condition until it returns a true value (which is returned) or timeout passes."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise CheckFailed(f"timed out after {timeout} s waiting for {what}")
        time.sleep(POLL_INTERVAL)
