#!/usr/bin/env python3
"""The workbench's sound design of two stages, end to end in headless Chromium.

workbench_stages_test.py WEB_PAGE_DIR NATIVE_BUILD_DIR

A request one stage cannot meet (a speaker's 8 ohm: a gain stage and an
emitter follower) shows the whole chain as vord-report's page draws it: the
schematic with every part of the chain (each reference and value as text,
the same texts as the page's own SVG), drawn at a visible size, and the
table of every stage's values, row for row the page's; the stages named in
the heading as the JSON names them. A request one stage meets shows no
stages, and a later edit replaces the chain's drawing with none.
"""

import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

CHAIN = "N,12,100,0.01,8,5,gain=10"
ONE = "N,12,60,0.1,1000,5"
check = browser.check
SVG_NS = "{http://www.w3.org/2000/svg}"

SHOWN = """
const part = document.querySelector("[data-outcome='sound'] [data-view='sound.stages']");
if (!part) return null;
const svg = part.querySelector('svg');
const box = svg ? svg.getBoundingClientRect() : { width: 0, height: 0 };
return {
  heading: (part.querySelector('h4') || {}).textContent,
  texts: svg ? [...svg.querySelectorAll('text')].map((t) => t.textContent) : [],
  parts: svg ? [...new Set([...svg.querySelectorAll('[data-part]')].map((t) => t.dataset.part))] : [],
  width: box.width, height: box.height,
  rows: [...part.querySelectorAll('table tr')].map((tr) => [...tr.children].map((c) => c.textContent)),
};
"""


def native_page(native_build, line):
    done = subprocess.run([os.path.join(native_build, "vord-report"), "--method", "sound", line,
                           "-o", "-"], capture_output=True, text=True, check=True)
    return done.stdout


def native_svg(page):
    """The texts and the parts of the page's chain schematic."""
    start = page.index('<svg xmlns="http://www.w3.org/2000/svg" class="chain-schematic"')
    end = page.index("</svg>", start) + len("</svg>")
    root = ElementTree.fromstring(page[start:end])
    texts = ["".join(t.itertext()) for t in root.iter(SVG_NS + "text")]
    parts = {e.get("data-part") for e in root.iter() if e.get("data-part")}
    return texts, parts


def native_rows(page):
    """The rows of the page's table of every stage's values."""
    start = page.rindex("<table", 0, page.index('id="stage-values"'))
    end = page.index("</table>", start) + len("</table>")
    root = ElementTree.fromstring(page[start:end])
    return [["".join(c.itertext()) for c in tr] for tr in root.iter("tr")]


def stages_of(native_build, line):
    done = subprocess.run([os.path.join(native_build, "vord-batch"), "--method", "sound"],
                          input=line + "\n", capture_output=True, text=True, check=True)
    return [s["kind"] for s in json.loads(done.stdout)["sound"].get("stages", [])]


def main():
    web_dir, native_build = sys.argv[1], sys.argv[2]
    server = browser.StaticServer(web_dir)
    page = None
    try:
        page = browser.Browser(width=1200, height=1000, extra_arguments=(
            "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",))
        driver = page.driver
        driver.get(server.url + "index.html#" + CHAIN)
        page.wait_for(f"window.vordSimulation && vordSimulation.stats.lastLine === {json.dumps(CHAIN)}",
                      timeout_s=120, what="both designs of the chain's request simulated")
        shown = driver.execute_script(SHOWN)
        if check(shown is not None, "the sound design of two stages shows its stages"):
            kinds = stages_of(native_build, CHAIN)
            check(kinds == ["commonEmitter", "emitterFollower"], f"the JSON's stages: {kinds}")
            check(shown["heading"] == "Its 2 stages: common emitter and emitter follower",
                  f"the heading names the stages: {shown['heading']!r}")
            reported = native_page(native_build, CHAIN)
            texts, parts = native_svg(reported)
            check(shown["texts"] == texts,
                  f"the schematic's texts are vord-report's: {len(shown['texts'])} and {len(texts)}")
            check(set(shown["parts"]) == parts and len(parts) >= 12,
                  f"every part of the chain is drawn: {sorted(set(shown['parts']) ^ parts)}")
            check(shown["width"] > 300 and shown["height"] > 100,
                  f"the schematic is drawn at a visible size: {shown['width']} x {shown['height']}")
            rows = native_rows(reported)
            check(shown["rows"] == rows,
                  f"the values table is vord-report's, row for row: {len(shown['rows'])} and {len(rows)}")
        # One stage: no stages, and the chain's drawing gone.
        driver.execute_script("location.hash = arguments[0];", ONE)
        page.wait_for(f"window.vordSimulation && vordSimulation.stats.lastLine === {json.dumps(ONE)}",
                      timeout_s=120, what="both designs of one stage simulated")
        check(driver.execute_script(SHOWN) is None, "a design of one stage shows no stages")
        errors = browser.console_errors(driver)
        check(not errors, f"no console error: {errors}")
    finally:
        if page is not None:
            page.quit()
        server.stop()
    return browser.finish("workbench stages")


if __name__ == "__main__":
    sys.exit(main())
