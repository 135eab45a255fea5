#!/usr/bin/env bash
# The bell in a terminal: the terminal's audible bell (BEL) by default, its
# flash (xterm's reverse-video pair) and no BEL with VORD_BELL=visual. A
# rejected supply voltage rings it; the bytes vord writes to its
# pseudo-terminal are read back.
source "$(dirname "$0")/lib/common.sh"
e2e_start "$@"
[[ -x "$build/vord" ]] || fail "no program at $build/vord"

python3 - "$build/vord" <<'PY'
import fcntl, os, pty, select, signal, struct, sys, termios, time

program = sys.argv[1]

def run(bell):
    env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
    env.pop("VORD_BELL", None)
    env.pop("TMUX", None)
    if bell is not None:
        env["VORD_BELL"] = bell
    pid, fd = pty.fork()
    if pid == 0:
        os.execve(program, [program], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 80, 0, 0))
    seen = b""

    def read_for(seconds, until=None):
        nonlocal seen
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            if until is not None and until in seen:
                return True
            ready, _, _ = select.select([fd], [], [], 0.05)
            if ready:
                try:
                    chunk = os.read(fd, 65536)
                except OSError:
                    break
                if not chunk:
                    break
                seen += chunk
        return until is None or until in seen

    if not read_for(10, b"continue."):
        sys.exit(f"FAIL: VORD_BELL={bell}: no title screen")
    os.write(fd, b"\r")
    if not read_for(10, b"Select NPN"):
        sys.exit(f"FAIL: VORD_BELL={bell}: no form")
    os.write(fd, b"N\r")
    if not read_for(10, b"Vcc (in volts)="):
        sys.exit(f"FAIL: VORD_BELL={bell}: no supply prompt")
    start = len(seen)
    os.write(fd, b"0\r")
    if not read_for(10, b"Press <ENTER> to try again."):
        sys.exit(f"FAIL: VORD_BELL={bell}: no rejection")
    read_for(0.5)
    after = seen[start:]
    os.kill(pid, signal.SIGTERM)
    os.waitpid(pid, 0)
    os.close(fd)
    return after

plain = run(None)
if b"\x07" not in plain or b"\x1b[?5h" in plain:
    sys.exit("FAIL: the default bell is not BEL alone")
visual = run("visual")
if b"\x1b[?5h" not in visual or b"\x1b[?5l" not in visual:
    sys.exit("FAIL: VORD_BELL=visual did not flash the terminal")
if b"\x07" in visual:
    sys.exit("FAIL: VORD_BELL=visual still rang the audible bell")
print("terminal_bell_test: ok")
PY
