#!/usr/bin/env python3
"""A program that polls for a key on the web page gets it.

poll_test.py POLL_PAGE_DIR

The page of tests/web/poll_probe.cpp loops on PollKey; a key typed on the
canvas must reach it (the host hands control to the browser whenever a poll
finds no key), and the page shows the key's character as the exit status.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402


def main():
    server = browser.StaticServer(sys.argv[1])
    page = None
    try:
        page = browser.Browser()
        # A program that never lets the browser have its turn blocks the
        # page's scripts too: they then time out instead of waiting for ever.
        page.driver.set_script_timeout(10)
        page.driver.get(server.url + "index.html")
        page.wait_for("vordPage.stats.frames > 0", what="the first frame")
        page.driver.find_element(By.ID, "screen").send_keys("Y")
        page.wait_for("document.body.dataset.ended === '89'", timeout_s=10,
                      what="the polling program to end on Y")
    finally:
        if page is not None:
            page.quit()
        server.stop()
    print("poll: the key reached the polling program")
    return 0


if __name__ == "__main__":
    sys.exit(main())
