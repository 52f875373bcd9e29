"""The DevTools protocol over the browser's pipe (--remote-debugging-pipe: commands in on
descriptor 3, answers and events out on descriptor 4, each a JSON text ended by a zero byte):
one call at a time, each answer awaited within its bound."""

import json
import os
import select
import time

from waiting import CheckFailed

CALL_TIMEOUT = 20  # generous: a busy machine; an answer usually takes milliseconds
KEPT_EVENTS = 50  # the page's last console lines and errors, for a failure's report


class DevToolsError(RuntimeError):
    pass


class DevTools:
    def __init__(self, to_browser, from_browser):
        self._to = to_browser
        self._from = from_browser
        self._pending = b""
        self._next_id = 0
        self.events = []

    def call(self, method, params=None, session=None, timeout=CALL_TIMEOUT):
        """Sends one command and returns its result; an error answer raises DevToolsError."""
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        data = json.dumps(message).encode("utf-8") + b"\0"
        while data:
            data = data[os.write(self._to, data):]
        deadline = time.monotonic() + timeout
        while True:
            answer = self._next_message(deadline, method)
            if answer.get("id") == self._next_id:
                if "error" in answer:
                    raise DevToolsError(f"{method}: {answer['error'].get('message')}")
                return answer.get("result", {})
            if "method" in answer:
                self._keep(answer)

    def _keep(self, event):
        if event["method"] in ("Runtime.exceptionThrown", "Runtime.consoleAPICalled",
                               "Inspector.targetCrashed"):
            self.events = (self.events + [event])[-KEPT_EVENTS:]

    def _next_message(self, deadline, method):
        while b"\0" not in self._pending:
            left = deadline - time.monotonic()
            if left <= 0:
                raise CheckFailed(f"the browser did not answer {method} in time")
            ready, _, _ = select.select([self._from], [], [], left)
            if not ready:
                continue
            chunk = os.read(self._from, 1 << 20)
            if not chunk:
                raise CheckFailed(f"the browser closed its pipe during {method}")
            self._pending += chunk
        text, self._pending = self._pending.split(b"\0", 1)
        return json.loads(text)

    def close(self):
        os.close(self._to)
        os.close(self._from)

    def page_errors(self):
        """The page's uncaught errors and console lines kept so far, as short texts."""
        lines = []
        for event in self.events:
            params = event.get("params", {})
            if event["method"] == "Runtime.exceptionThrown":
                details = params.get("exceptionDetails", {})
                lines.append("error: " + details.get("exception", {}).get(
                    "description", details.get("text", "")))
            elif event["method"] == "Runtime.consoleAPICalled":
                lines.append("console: " + " ".join(str(a.get("value", a.get("description")))
                                                    for a in params.get("args", [])))
            else:
                lines.append("the page crashed")
        return lines
