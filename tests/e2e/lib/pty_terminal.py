"""A pseudo-terminal that plays a terminal for the end-to-end tests: it
starts a program in it, reads what the program writes, and answers (or not)
the program's questions to the terminal.

    term = PtyTerminal([vord], columns=80, rows=31, pixel_size=(640, 496))
    term.wait_for(b"\x1b[c")              # the device attributes query
    term.send(b"\x1b[?62;4c")              # answer: a VT220 with sixel
    term.wait_for(b"continue.")
    term.close()                           # SIGTERM by pid, then wait
"""
import fcntl
import os
import pty
import re
import select
import signal
import struct
import termios
import time


class PtyTerminal:
    def __init__(self, argv, columns=80, rows=30, pixel_size=(0, 0), env=None):
        self.columns = columns
        self.rows = rows
        self.pixel_size = pixel_size
        environment = {"PATH": "/usr/bin:/bin", "HOME": "/tmp", "LANG": "C.UTF-8",
                       "TERM": "xterm-256color"}
        environment.update(env or {})
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                os.execve(argv[0], argv, environment)
            finally:
                os._exit(127)
        self.resize(columns, rows, pixel_size)
        self.output = b""
        self.status = None

    def resize(self, columns, rows, pixel_size=None):
        """Sets the terminal's size; the kernel tells the program (SIGWINCH)."""
        if pixel_size is not None:
            self.pixel_size = pixel_size
        self.columns, self.rows = columns, rows
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ,
                    struct.pack("HHHH", rows, columns, self.pixel_size[0], self.pixel_size[1]))

    def read(self, timeout_s):
        """Reads what arrives within timeout_s; returns it (also kept in output)."""
        got = b""
        deadline = time.monotonic() + timeout_s
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                break
            ready, _, _ = select.select([self.fd], [], [], left)
            if not ready:
                break
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            got += chunk
            self.output += chunk
        return got

    def wait_for(self, needle, timeout_s=10.0, since=0):
        """Reads until `needle` stands in the output after byte `since`;
        returns the offset just past it. Raises TimeoutError."""
        deadline = time.monotonic() + timeout_s
        while True:
            at = self.output.find(needle, since)
            if at >= 0:
                return at + len(needle)
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("no %r in %r" % (needle, self.output[-400:]))
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                try:
                    chunk = os.read(self.fd, 65536)
                except OSError:
                    chunk = b""
                if not chunk:
                    raise TimeoutError("the program ended before %r" % needle)
                self.output += chunk

    def wait_for_text(self, needle, timeout_s=10.0, since=0):
        """Like wait_for, with the CSI sequences (cursor moves, colours) left
        out of the output, so that a text written cell by cell is found."""
        deadline = time.monotonic() + timeout_s
        while needle not in re.sub(rb"\x1b\[[0-9;?]*[ -/]*[@-~]", b"", self.output[since:]):
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("no %r in %r" % (needle, self.output[-400:]))
            self.read(min(left, 0.1))
        return len(self.output)

    def send(self, data):
        os.write(self.fd, data)

    def close(self):
        """Ends the program (SIGTERM to its pid) unless it ended; its status."""
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            self.read(0.2)
            _, self.status = os.waitpid(self.pid, 0)
            os.close(self.fd)
        return self.status

    def wait_exit(self, timeout_s=10.0):
        deadline = time.monotonic() + timeout_s
        while time.monotonic() < deadline:
            self.read(0.05)
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.status = status
                os.close(self.fd)
                return os.waitstatus_to_exitcode(status)
        raise TimeoutError("the program did not end")
