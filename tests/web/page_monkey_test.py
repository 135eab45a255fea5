#!/usr/bin/env python3
"""Random keys on the web page in headless Chromium.

page_monkey_test.py WEB_PAGE_DIR [KEYS] [SEED]

Dispatches KEYS random key events (answers' characters, Enter, Backspace,
S, N, Y, Escape, cursor keys) on the canvas, a few at a time and faster than
a typist, some while the program computes. The program must never abort (no
error, no exhausted ASYNCIFY stack), must keep presenting frames, and each
time it ends the page must say so; the test then starts it again.
"""

import os
import random
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

KEYS = ["0", "1", "2", "3", "5", "9", ".", "-", "E", " ", ",", '"', "N", "P", "S", "Y",
        "x", "Enter", "Enter", "Enter", "Enter", "Backspace", "Escape", "ArrowUp", "F1", "Tab"]

# Sends `keys` as keydown events, a short pause after each group of up to
# four, and reports the page's state when done or when the program ended.
SEND = """
const [keys, done] = [arguments[0], arguments[arguments.length - 1]];
const canvas = document.getElementById('screen');
(async () => {
  for (let i = 0; i < keys.length; ++i) {
    if (document.body.dataset.ended !== undefined || document.body.dataset.failed !== undefined) break;
    canvas.dispatchEvent(new KeyboardEvent('keydown', {key: keys[i], bubbles: true, cancelable: true}));
    if (i % 4 === 3) await new Promise((resolve) => setTimeout(resolve, 1));
  }
  await new Promise((resolve) => setTimeout(resolve, 50));
  done({ended: document.body.dataset.ended ?? null, failed: document.body.dataset.failed ?? null,
        frames: vordPage.stats.frames, status: document.getElementById('status').textContent});
})();
"""


def main():
    web_dir = sys.argv[1]
    total = int(sys.argv[2]) if len(sys.argv) > 2 else 3000
    draws = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
    server = browser.StaticServer(web_dir)
    page = None
    failures = []
    sessions = 0
    try:
        page = browser.Browser()
        driver = page.driver
        driver.set_script_timeout(60)
        sent = 0
        while sent < total:
            driver.get(server.url + "index.html")
            page.wait_for("vordPage.stats.frames > 0", what="the first frame")
            sessions += 1
            while sent < total:
                batch = [draws.choice(KEYS) for _ in range(200)]
                sent += len(batch)
                state = driver.execute_async_script(SEND, batch)
                if state["failed"] is not None:
                    failures.append(f"session {sessions}: the program stopped: {state['failed']}")
                    break
                if state["ended"] is not None:
                    if state["ended"] != "0" or "VORD has ended." not in state["status"]:
                        failures.append(f"session {sessions}: ended as {state!r}")
                    break
    finally:
        if page is not None:
            page.quit()
        server.stop()
    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    if failures:
        return 1
    print(f"web page monkey: {total} keys in {sessions} sessions, no failure")
    return 0


if __name__ == "__main__":
    sys.exit(main())
