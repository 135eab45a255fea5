#!/usr/bin/env python3
"""The web page end to end in headless Chromium.

page_test.py WEB_PAGE_DIR NATIVE_BUILD_DIR

Serves build-web/web/ from 127.0.0.1, opens it, and types the worked example
(N, 12, 60 Hz by default, 0.1, 1000 ohm by default, 5 %) key by key on the
canvas, after a rejected supply of 50 V whose bell sounds through Web Audio.
The canvas, read back with toDataURL, equals the scripted host's picture
(vord_render_png of the native build) pixel for pixel on the title screen,
the filled-in form and the result screen; the cursor blinks in its cell; a
larger window shows the frame at a whole multiple of its size. N ends the
program and the page says so; "Start again" starts it afresh, where a long
centring shows "CALCULATING Q POINT" and ends in the notice of a design that
cannot be built, with the bell (a flash, the page having no Web Audio by
then). At 1.25 device pixels to the CSS pixel the frame is still sharp. A
page whose packed tables are damaged says so instead of starting.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
from selenium.webdriver.common.by import By  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

# The text screen's cursor cell: rows 13 and 14 of a 16-pixel cell.
CURSOR_ROWS = (13, 14)
FAILURES = []


def check(condition, message):
    if not condition:
        FAILURES.append(message)
        print("FAIL: " + message, file=sys.stderr)
    return condition


def reference(native_build, work, name, keys):
    """The scripted host's frame after `keys` ("\\n" for Enter)."""
    path = os.path.join(work, name + ".png")
    subprocess.run([os.path.join(native_build, "tests", "vord_render_png"), path, keys],
                   check=True)
    with open(path, "rb") as png:
        return browser.as_frame(browser.decode_png(png.read()))




def is_lit_cursor(points, shot, top_px):
    """Whether `points` are exactly the two pixel rows of one text cell where
    the underline cursor sits, all in one colour: the lit cursor."""
    if len(points) != 8 * len(CURSOR_ROWS):
        return False
    cells = {(x // 8, (y - top_px) // 16) for x, y in points}
    rows_ok = all((y - top_px) % 16 in CURSOR_ROWS for _, y in points)
    colours = {shot.pixel(x, y) for x, y in points}
    return len(cells) == 1 and rows_ok and len(colours) == 1


def wait_for_picture(page, expected, name, top_px, timeout_s=10.0):
    """Reads the canvas until it equals `expected`, the lit cursor aside (the
    blink itself is checked on its own). True once seen so."""
    deadline = time.monotonic() + timeout_s
    last_difference = None
    while time.monotonic() < deadline:
        shot = page.canvas_picture()
        if (shot.width, shot.height) != (expected.width, expected.height):
            last_difference = f"size {shot.width} x {shot.height}"
        else:
            points = browser.differing_pixels(shot, expected)
            if not points or is_lit_cursor(points, shot, top_px):
                return True
            last_difference = f"{len(points)} pixels, the first at {points[0]}"
        time.sleep(0.03)
    check(False, f"{name}: the canvas never equalled the scripted host's picture "
          f"(last: {last_difference})")
    return False


def cursor_blinks(page, expected, x, y):
    """Samples the cursor's two pixel rows at (x, y) on the canvas until they
    have been seen both as in `expected` (dark) and in one other colour (lit)."""
    dark = [expected.pixel(x + dx, y + dy) for dy in range(2) for dx in range(8)]
    seen_dark = seen_lit = False
    deadline = time.monotonic() + 5
    while not (seen_dark and seen_lit) and time.monotonic() < deadline:
        data = page.driver.execute_script(
            "return Array.from(document.getElementById('screen').getContext('2d')"
            ".getImageData(arguments[0], arguments[1], 8, 2).data);", x, y)
        pixels = [tuple(data[i:i + 3]) for i in range(0, len(data), 4)]
        if pixels == dark:
            seen_dark = True
        elif len(set(pixels)) == 1:
            seen_lit = True
        time.sleep(0.01)
    return seen_dark and seen_lit


def type_keys(canvas, keys):
    """Each character as its own key press; "\\n" is Enter."""
    for key in keys:
        canvas.send_keys(Keys.ENTER if key == "\n" else key)


def painted_like_canvas(page, picture, x_step=3, y_step=3, ignore=None):
    """The pixels of `picture` (the canvas's frame) that the painted page
    does not show as sharp squares of the canvas's scale, sampled; those in
    `ignore` ((left, top, right, bottom), a blinking cursor) aside."""
    driver = page.driver
    left, top, ratio, scale = driver.execute_script(
        "const c = document.getElementById('screen'); const r = c.getBoundingClientRect();"
        "return [r.left, r.top, devicePixelRatio, Number(c.dataset.scale)];")
    shown = browser.decode_png(driver.get_screenshot_as_png())
    x0, y0 = round(left * ratio), round(top * ratio)
    def ignored(x, y):
        return ignore is not None and ignore[0] <= x <= ignore[2] and ignore[1] <= y <= ignore[3]
    return [(x, y) for y in range(0, picture.height, y_step) for x in range(0, picture.width, x_step)
            if not ignored(x, y) and any(shown.pixel(x0 + scale * x + dx, y0 + scale * y + dy) != picture.pixel(x, y)
                   for dx in range(scale) for dy in range(scale))]


def fractional_pixel_ratio(web_dir):
    """At 1.25 device pixels to the CSS pixel the page still shows each
    screen pixel on whole device pixels, unblurred."""
    server = browser.StaticServer(web_dir)
    page = None
    try:
        page = browser.Browser(width=1100, height=900,
                               extra_arguments=("--force-device-scale-factor=1.25",))
        page.driver.get(server.url + "index.html")
        page.wait_for("vordPage.stats.frames > 0", what="the first frame at 1.25")
        cursor_y = browser.TEXT_SCREEN_TOP + 24 * 16 + CURSOR_ROWS[0]
        blurred = painted_like_canvas(page, page.canvas_picture(), 1, 1,
                                      ignore=(54 * 8, cursor_y, 54 * 8 + 7, cursor_y + 1))
        check(not blurred, f"at a device pixel ratio of 1.25 the page shows the frame sharp "
              f"({len(blurred)} sampled pixels differ, the first at {blurred[:1]})")
    finally:
        if page is not None:
            page.quit()
        server.stop()


def damaged_tables(web_dir, work):
    """A page whose packed tables are damaged (the first value of the first
    table packed is no number) says which table is unfit instead of starting."""
    damaged = os.path.join(work, "damaged")
    shutil.copytree(web_dir, damaged)
    with open(os.path.join(damaged, "vord.data"), "r+b") as data:
        data.write(b"\xff" * 8)
    server = browser.StaticServer(damaged)
    page = None
    try:
        page = browser.Browser()
        page.driver.get(server.url + "index.html")
        failure = page.wait_for("document.body.dataset.failed", what="the table check's failure")
        check(failure.startswith("vord-web: standard-value table "),
              f"the page names the damaged table: {failure!r}")
        status = page.driver.find_element(By.ID, "status").text
        check(failure in status and "Start again" in status,
              f"the page shows the failure and offers to start again: {status!r}")
        check(page.driver.execute_script("return vordPage.stats.frames;") == 0,
              "the program did not start on damaged tables")
    finally:
        if page is not None:
            page.quit()
        server.stop()


def main():
    web_dir, native_build = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="vord-web-test-")
    try:
        return run(web_dir, native_build, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def run(web_dir, native_build, work):
    title = reference(native_build, work, "title", "")
    form = reference(native_build, work, "form", "\\nN\\n50\\n\\n12\\n\\n0.1\\n\\n")
    result = reference(native_build, work, "result", "\\nN\\n12\\n\\n0.1\\n\\n5\\n")
    long_centring = reference(native_build, work, "long", "\\nP\\n-3\\n\\n0.1\\n1\\n")
    notice = reference(native_build, work, "notice", "\\nP\\n-3\\n\\n0.1\\n1\\n1\\n")

    server = browser.StaticServer(web_dir)
    page = None
    try:
        page = browser.Browser()
        driver = page.driver
        driver.get(server.url + "index.html")
        page.wait_for("vordPage.stats.frames > 0", what="the first frame")
        canvas = driver.find_element(By.ID, "screen")
        # The PC screen is one canvas (the workbench below has its own picture).
        check(len(driver.find_elements(By.CSS_SELECTOR, "#pc canvas")) == 1
              and len(driver.find_elements(By.CSS_SELECTOR, "canvas:not(#workbench canvas)")) == 1,
              "the PC screen is the page's one canvas outside the workbench")
        check(driver.execute_script("return document.activeElement.id;") == "screen",
              "the canvas has the keyboard focus when the page opens")
        check((canvas.get_attribute("width"), canvas.get_attribute("height")) == ("640", "480"),
              "the canvas holds the 640 x 480 frame")
        # The page names its icon, and the server has it: no request for a
        # favicon.ico that is not there.
        icon = driver.execute_script(
            "const l = document.querySelector('link[rel=icon]'); return l ? l.href : null;")
        check(icon is not None, "the page names an icon")
        if icon is not None:
            with urllib.request.urlopen(icon, timeout=10) as answer:
                body = answer.read()
                check(answer.status == 200 and b"<svg" in body,
                      f"the page's icon {icon} is served: {answer.status}")

        top = browser.TEXT_SCREEN_TOP
        wait_for_picture(page, title, "title screen", top)
        # The cursor waits at row 25, column 55, just after "continue.".
        lit = cursor_blinks(page, title, 54 * 8, top + 24 * 16 + CURSOR_ROWS[0])
        check(lit, "the cursor on the title screen blinks")

        # A supply of 50 V is rejected with the bell, a tone through Web Audio
        # once a key was pressed; Enter asks again. Then "13", Backspace, "2":
        # the form shows 12, as the scripted host's does.
        type_keys(canvas, "\nN\n50\n")
        page.wait_for("vordPage.stats.bells === 1", what="the bell of a rejected supply")
        check(driver.execute_script("return vordPage.stats.tones;") == 1,
              "the bell sounded through Web Audio")
        type_keys(canvas, "\n13")
        canvas.send_keys(Keys.BACKSPACE)
        type_keys(canvas, "2\n\n0.1\n\n")
        wait_for_picture(page, form, "form", top)
        type_keys(canvas, "5\n")
        wait_for_picture(page, result, "result screen", 0)
        # The README's picture of the page: VORD_WEB_PICTURE=path keeps it.
        if os.environ.get("VORD_WEB_PICTURE"):
            driver.set_window_size(760, 680)
            wait_for_picture(page, result, "result screen for the picture", 0)
            driver.save_screenshot(os.environ["VORD_WEB_PICTURE"])

        # A larger window shows the frame at twice its size, every screen
        # pixel a 2 x 2 square; the canvas still holds the 640 x 480 frame.
        driver.set_window_size(1600, 1300)
        page.wait_for("document.getElementById('screen').dataset.scale === '2'",
                      what="the scale of 2 in a larger window")
        size = driver.execute_script(
            "const c = document.getElementById('screen');"
            "return [c.clientWidth * devicePixelRatio, c.clientHeight * devicePixelRatio];")
        check(size == [1280, 960], f"the frame shows at 1280 x 960 device pixels: {size}")
        wait_for_picture(page, result, "result screen at twice the size", 0)
        # What the browser paints: each frame pixel as a sharp 2 x 2 square.
        blurred = painted_like_canvas(page, result, 5, 7)
        check(not blurred, f"the painted page shows the frame's pixels as 2 x 2 squares "
              f"({len(blurred)} sampled pixels differ, the first at {blurred[:1]})")

        type_keys(canvas, "N")
        page.wait_for("document.body.dataset.ended === '0'", what="the end of the program")
        status = driver.find_element(By.ID, "status")
        check("VORD has ended." in status.text, f"the page says the program ended: {status.text!r}")
        again = driver.find_element(By.ID, "again")
        check(again.is_displayed() and again.text == "Start again", "the page offers to start again")
        check(browser.differing_pixels(page.canvas_picture(),
                                       browser.Picture(640, 480, bytes(640 * 480 * 3))) == [],
              "the ended program left its cleared screen")

        # Start again: the title screen once more. PNP, -3 V into 1 ohm at 1 %
        # centres for a long while (the page shows CALCULATING Q POINT
        # meanwhile) and then cannot be built: the notice, with the bell.
        # Enter starts over, and Q on the form ends the program.
        # From here on the page has no Web Audio, as where sound is blocked.
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {
            "source": "delete window.AudioContext; delete window.webkitAudioContext;"})
        again.click()
        page.wait_for("window.vordPage && vordPage.stats.frames > 0", what="the page again")
        wait_for_picture(page, title, "title screen after starting again", top)
        canvas = driver.find_element(By.ID, "screen")
        type_keys(canvas, "\nP\n-3\n\n0.1\n1\n")
        wait_for_picture(page, long_centring, "the last question of a long centring", top)
        # Every text the screen shows from here on, as the page's text copy
        # of it changes whenever the page has its turn.
        driver.execute_script("""
            window.seenTexts = [];
            new MutationObserver(() => seenTexts.push(
                document.getElementById('screen-text').textContent))
              .observe(document.getElementById('screen-text'),
                       {childList: true, characterData: true, subtree: true});""")
        type_keys(canvas, "1\n")
        wait_for_picture(page, notice, "the notice of a design that cannot be built", top)
        check(driver.execute_script(
            "return seenTexts.some(t => t.includes('CALCULATING Q POINT'));"),
            "CALCULATING Q POINT was shown during the centring")
        check(driver.execute_script("return [vordPage.stats.bells, vordPage.stats.flashes];")
              == [1, 1], "the notice rang the bell once, as a flash without Web Audio")
        type_keys(canvas, "\nQ\n")
        page.wait_for("document.body.dataset.ended === '0'", what="the end after Q")
    finally:
        if page is not None:
            page.quit()
        server.stop()

    fractional_pixel_ratio(web_dir)
    damaged_tables(web_dir, work)

    if FAILURES:
        print(f"{len(FAILURES)} check(s) failed", file=sys.stderr)
        return 1
    print("web page: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
