"""Reports a pytest run to the IDE's trace port: one TCP connection to
127.0.0.1 per message, the type, "|" and the payload. Loaded by a project's
conftest.py only when the IDE runs the tests. Nothing here may break or hang
a test: connect and send give up after a second, the IDE's answer is waited
for SOLVANTA_TRACE_REPLY_SECONDS (10 s unless the IDE says otherwise), and
the first failure turns the sender off for the rest of the run after one line
on standard error (nothing listening at all is silent)."""
import json
import linecache
import os
import re
import socket
import sys
import threading
import time

SOCKET_TIMEOUT = 1.0
REPLY_TIMEOUT = 10.0
# A day: longer than any run, and still a bound.
LONGEST_REPLY_TIMEOUT = 86400.0
PAUSE_POLL = 0.1
RUNTIME_DIR = os.environ.get("SOLVANTA_RUNTIME_DIR") or os.path.dirname(os.path.abspath(__file__))


def _complain(text):
    try:
        sys.stderr.write("Solvanta: %s\n" % text)
    except Exception:
        pass


def _valid_port(text):
    text = (text or "").strip()
    if not text.isdigit() or len(text) > 5:
        return 0
    port = int(text)
    return port if 0 < port < 65536 else 0


def reply_timeout():
    """How long the IDE may take to answer a message: a slow IDE (a sanitized
    build, a loaded machine) tells a longer wait in the run's environment.
    Anything but a positive number of seconds keeps the usual wait, after one
    line on standard error."""
    text = os.environ.get("SOLVANTA_TRACE_REPLY_SECONDS", "").strip()
    if not text:
        return REPLY_TIMEOUT
    if re.fullmatch(r"(\d+(\.\d*)?|\.\d+)", text, re.ASCII) and float(text) > 0:
        return min(float(text), LONGEST_REPLY_TIMEOUT)
    _complain("SOLVANTA_TRACE_REPLY_SECONDS is not a number of seconds (%r); waiting %d s for each answer"
              % (text, REPLY_TIMEOUT))
    return REPLY_TIMEOUT


def port_files():
    """Where the IDE writes its port file, first choice first: "solvanta" in
    the user's session runtime folder, else the user's data folder."""
    files = []
    session = os.environ.get("XDG_RUNTIME_DIR", "")
    if session.startswith("/"):
        files.append(os.path.join(session, "solvanta", "solvanta.port"))
    config = os.environ.get("XDG_CONFIG_HOME", "")
    if not config.startswith("/"):
        config = os.path.join(os.environ.get("HOME", ""), ".config")
    files.append(os.path.join(config, "Brenmoor.Solvanta", "solvanta.port"))
    return files


def trace_port():
    """SOLVANTA_TRACE_PORT, else the port file the IDE writes at its start."""
    if os.environ.get("SOLVANTA_TRACE_PORT"):
        return _valid_port(os.environ["SOLVANTA_TRACE_PORT"])
    for name in port_files():
        try:
            with open(name, encoding="latin-1") as f:
                return _valid_port(f.read())
        except OSError:
            continue
    return 0


class Sender:
    def __init__(self):
        self.off = os.environ.get("RUN_IN_SOLVANTA") != "true"
        self.lock = threading.Lock()
        self.reply_timeout = reply_timeout() if not self.off else REPLY_TIMEOUT

    def exchange(self, kind, payload):
        """Sends one message; returns the bytes answered, or None."""
        with self.lock:
            if self.off:
                return None
            port = trace_port()
            if not port:
                self.off = True
                return None
            sock = None
            try:
                sock = socket.create_connection(("127.0.0.1", port), timeout=SOCKET_TIMEOUT)
                sock.sendall((kind + "|" + payload).encode("utf-8", "surrogateescape"))
                sock.shutdown(socket.SHUT_WR)
                # The IDE closes the connection once it has read the message;
                # waiting for that keeps the messages in order.
                sock.settimeout(self.reply_timeout)
                reply = bytearray()
                while True:
                    chunk = sock.recv(65536)
                    if not chunk:
                        return bytes(reply)
                    reply += chunk
            except ConnectionRefusedError:
                self.off = True
            except Exception as error:
                self.off = True
                _complain("trace port %d: %s; reports stop here" % (port, error))
            finally:
                if sock is not None:
                    sock.close()
            return None

    def send(self, kind, payload):
        self.exchange(kind, payload)

    def send_json(self, kind, value):
        self.send(kind, json.dumps(value, ensure_ascii=True))


def _parent_of(pid):
    try:
        with open("/proc/%d/stat" % pid, encoding="latin-1") as f:
            stat = f.read()
        return int(stat[stat.rindex(")") + 2:].split(" ")[1])
    except (OSError, ValueError, IndexError):
        return 0


def process_chain():
    """This process and its ancestors: the IDE names the pause file after the
    process it launched, which may be a parent of this one."""
    chain = [os.getpid()]
    pid = os.getppid()
    while pid > 1 and pid not in chain and len(chain) < 64:
        chain.append(pid)
        pid = _parent_of(pid)
    return chain


class Reporter:
    """The pytest plugin: START, PID, TESTSTART, TESTPASS / TESTFAIL with
    OUTPUT for each failure, TRACE of project lines, CLOSE."""

    def __init__(self, project_dir, sender=None):
        self.sender = sender or Sender()
        self.project_dir = os.path.abspath(project_dir)
        self.project_real = os.path.realpath(project_dir)
        self.tracing = os.environ.get("SOLVANTA_TRACE_EXECUTION") == "true"
        self.pause_dir = os.environ.get("SOLVANTA_RUNTIME_TMP_DIR") or os.path.join(RUNTIME_DIR, "tmp")
        self.chain = process_chain()
        self.traced_files = {}
        self.reports = {}
        self.references = {}

    # Pausing -----------------------------------------------------------
    def paused(self):
        return any(os.path.exists(os.path.join(self.pause_dir, "%d.pause" % pid)) for pid in self.chain)

    def hold_while_paused(self):
        while self.paused():
            time.sleep(PAUSE_POLL)

    # Tracing -----------------------------------------------------------
    def _is_project_file(self, filename):
        known = self.traced_files.get(filename)
        if known is None:
            path = os.path.abspath(filename)
            parts = path.split(os.sep)
            known = (
                (path.startswith(self.project_dir + os.sep) or path.startswith(self.project_real + os.sep))
                and "site-packages" not in parts
                and "dist-packages" not in parts
                and not path.startswith(os.path.abspath(RUNTIME_DIR) + os.sep)
                and os.path.isfile(path)
            )
            self.traced_files[filename] = known
        return known

    def _trace_calls(self, frame, event, arg):
        if event == "call" and self._is_project_file(frame.f_code.co_filename):
            return self._trace_lines
        return None

    def _trace_lines(self, frame, event, arg):
        if event == "line":
            path = os.path.abspath(frame.f_code.co_filename)
            line = frame.f_lineno
            location = "%s:%d" % (path, line)
            self.sender.send("TRACE", location + ":" + linecache.getline(path, line).strip())
            self.sender.exchange("CHECK_BREAKPOINT", location)
            self.hold_while_paused()
        return self._trace_lines

    def _trace(self, on):
        if not self.tracing:
            return
        tracer = self._trace_calls if on else None
        threading.settrace(tracer)
        sys.settrace(tracer)

    # pytest hooks ------------------------------------------------------
    @staticmethod
    def _reference(item):
        path = os.path.abspath(str(getattr(item, "path", None) or item.fspath))
        name = getattr(item, "originalname", None) or item.name
        return {"file_path": path, "test_case": name}

    def pytest_collection_finish(self, session):
        self.sender.send_json("START", {"test_case_count": len(session.items)})
        self.sender.send("PID", str(os.getpid()))

    def pytest_runtest_logreport(self, report):
        self.reports.setdefault(report.nodeid, []).append(report)

    def pytest_runtest_protocol(self, item, nextitem):
        reference = self._reference(item)
        self.references[item.nodeid] = reference
        self.sender.send_json("TESTSTART", reference)
        self.hold_while_paused()
        self._trace(True)
        return None

    def pytest_runtest_logfinish(self, nodeid, location):
        self._trace(False)
        reports = self.reports.pop(nodeid, [])
        reference = self.references.pop(nodeid, None)
        if reference is None:
            return
        # A failure in set-up, the test or tear-down fails the test; a
        # skipped test did not fail.
        failures = [r for r in reports if r.failed]
        if failures:
            self.sender.send_json("TESTFAIL", reference)
            for report in failures:
                self.sender.send("OUTPUT", "%s: %s" % (reference["test_case"], _failure_message(report)))
        else:
            self.sender.send_json("TESTPASS", reference)

    def pytest_sessionfinish(self, session, exitstatus):
        self._trace(False)
        self.sender.send("CLOSE", "{}")


def _failure_message(report):
    crash = getattr(getattr(report, "longrepr", None), "reprcrash", None)
    if crash is not None and getattr(crash, "message", None):
        return crash.message
    text = getattr(report, "longreprtext", "") or str(getattr(report, "longrepr", ""))
    lines = [line for line in text.splitlines() if line.strip()]
    return lines[-1] if lines else "failed"


def register(config, project_dir):
    """Called by the project's conftest.py."""
    if not config.pluginmanager.has_plugin("solvanta-reporter"):
        config.pluginmanager.register(Reporter(project_dir), "solvanta-reporter")
