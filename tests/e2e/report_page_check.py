"""Opens vord-report's pages in headless Chromium (Debian's, with its
ChromeDriver) with every request to the network refused, and checks what a
reader would see: no console errors, no request leaving the page, every plot
drawing each series of its model, the result screen's picture, the netlist
download, the layout at 1280 x 800 and the print on A4.

usage: report_page_check.py SCRATCH PAGE ...
where PAGE is design:PAGE.html, nearest:PAGE.html (a sound design of a
request it cannot meet, taking less input than asked) or sweep:N:PAGE.html
(N design lines).
Writes a screenshot and a PDF of each page beside it, and a design page's
picture of the result screen as PAGE-screen.png."""

import base64
import json
import os
import re
import subprocess
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

failures = []
MARK_COLOUR = "#6E6E6E"


def fail(what):
    failures.append(what)
    print("FAIL:", what, file=sys.stderr)


def start_browser(scratch):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless", "--disable-gpu", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--no-first-run",
                     "--window-size=1280,800", "--hide-scrollbars",
                     # No network: every name resolves to nothing, any proxy is a
                     # closed port on this machine.
                     "--host-resolver-rules=MAP * ~NOTFOUND",
                     "--proxy-server=127.0.0.1:9",
                     "--user-data-dir=" + tempfile.mkdtemp(dir=scratch, prefix="profile-")):
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    service = Service("/usr/bin/chromedriver", log_output=os.path.join(scratch, "chromedriver.log"))
    driver = webdriver.Chrome(options=options, service=service)
    set_viewport(driver)
    return driver


def set_viewport(driver):
    """The page's own area exactly 1280 x 800, whatever the window adds."""
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": 1280, "height": 800, "deviceScaleFactor": 1, "mobile": False})


def finite_points(series):
    return sum(1 for x, y in zip(series["x"], series["y"]) if x is not None and y is not None
               and (not series_is_log(series) or x > 0))


def series_is_log(series):
    return series.get("_logX", False)


# What the browser drew for one plot: per colour, the vertices of the
# polylines stroked in it and the dots (U+2022 glyphs) filled in it.
DRAWN_SCRIPT = """
const svg = arguments[0];
const lines = {}, dots = {};
for (const p of svg.querySelectorAll('polyline')) {
  const c = p.getAttribute('stroke');
  lines[c] = (lines[c] || 0) + p.points.numberOfItems;
}
for (const t of svg.querySelectorAll('text')) {
  if (t.textContent.trim() === '\\u2022') {
    const c = t.getAttribute('fill');
    dots[c] = (dots[c] || 0) + 1;
  }
}
const box = svg.getBoundingClientRect();
return {lines, dots, width: box.width, height: box.height};
"""


# Where the browser drew one plot's pieces, in page pixels: the mark lines
# (dashes stroked in the marks' colour), the texts with their colours, and
# every vertex of a polyline and every dot, with its colour.
GEOMETRY_SCRIPT = """
const svg = arguments[0], markColour = arguments[1];
const box = r => [r.left, r.top, r.right, r.bottom];
const dashes = [], texts = [], vertices = [];
let frame = null;  // the box the data are drawn in: the union of the axes' long ink lines
for (const p of svg.querySelectorAll('polyline')) {
  const c = p.getAttribute('stroke');
  if (c === markColour) { dashes.push(box(p.getBoundingClientRect())); continue; }
  const r = p.getBoundingClientRect();
  if (c === '#000000' && Math.max(r.width, r.height) > 150) {
    frame = frame ? [Math.min(frame[0], r.left), Math.min(frame[1], r.top),
                     Math.max(frame[2], r.right), Math.max(frame[3], r.bottom)] : box(r);
  }
  const m = p.getScreenCTM();
  for (let i = 0; i < p.points.numberOfItems; ++i) {
    const q = p.points.getItem(i).matrixTransform(m);
    vertices.push([q.x, q.y, c]);
  }
}
for (const t of svg.querySelectorAll('text')) {
  const r = t.getBoundingClientRect();
  const text = t.textContent.trim();
  if (text === '\\u2022') {
    vertices.push([(r.left + r.right) / 2, (r.top + r.bottom) / 2, t.getAttribute('fill')]);
  }
  texts.push({text, fill: t.getAttribute('fill'), box: box(r)});
}
return {dashes, texts, vertices, frame};
"""


def overlaps(a, b, pad=0.0):
    return a[0] + pad < b[2] and b[0] + pad < a[2] and a[1] + pad < b[3] and b[1] + pad < a[3]


def check_labels_and_legend(driver, where, svg, model):
    """Each mark's label clear of every mark line and of the other labels;
    no legend text over a point of the data."""
    drawn = driver.execute_script(GEOMETRY_SCRIPT, svg, MARK_COLOUR)
    labels = [t for t in drawn["texts"] if t["fill"] == MARK_COLOUR and t["text"]]
    wanted = sorted(m["label"] for m in model["marks"])
    if sorted(t["text"] for t in labels) != wanted:
        fail(f"{where}: mark labels drawn {sorted(t['text'] for t in labels)}, model {wanted}")
    for i, label in enumerate(labels):
        for dash in drawn["dashes"]:
            if overlaps(label["box"], dash, 0.5):
                fail(f"{where}: the label '{label['text']}' lies on a mark's line")
                break
        for other in labels[i + 1:]:
            if overlaps(label["box"], other["box"], 0.5):
                fail(f"{where}: the labels '{label['text']}' and '{other['text']}' overlap")
    # The legend stands outside the frame the data are drawn in.
    names = {s["name"] for s in model["series"] if s["style"] != "words"}
    frame = drawn["frame"]
    if frame is None:
        fail(f"{where}: no frame around the data")
        return drawn
    for text in drawn["texts"]:
        if text["text"] in names and overlaps(text["box"], frame):
            fail(f"{where}: the legend's '{text['text']}' stands over the data")
    return drawn


def check_words(where, drawn, model):
    """A series drawn as words: each point its word, in its colour (or, where
    the words would run into each other, a dot, with the word in the
    legend); each row named; no numbers on such a plot's y axis."""
    for series in model["series"]:
        if series["style"] != "words":
            continue
        n = finite_points(series)
        written = sum(1 for t in drawn["texts"]
                      if t["text"] == series["word"] and t["fill"] == series["colour"])
        dots = sum(1 for x, y, colour in drawn["vertices"] if colour == series["colour"])
        legend = any(t["text"] == series["name"] for t in drawn["texts"])
        if written != n and not (dots == n + 1 and legend):
            fail(f"{where}: '{series['word']}' written {written} times, {dots} dots, "
                 f"for {n} designs")
    shown = {t["text"] for t in drawn["texts"]}
    for row in model.get("rows", []):
        if row not in shown:
            fail(f"{where}: the row '{row}' is not named")
    frame = drawn["frame"]
    if model.get("rows") and frame is not None:
        numbers = [t for t in drawn["texts"] if re.fullmatch(r"-?[0-9.]+", t["text"])
                   and t["box"][2] <= frame[0]]
        if numbers:
            fail(f"{where}: numbers on the y axis of the rows: {numbers[0]['text']}")


def check_plots(driver, name, expected_points):
    figures = driver.find_elements("css selector", "figure.plot")
    if not figures:
        fail(f"{name}: no plots")
    for figure in figures:
        model = json.loads(figure.find_element("css selector", "script.plot-model")
                           .get_attribute("textContent"))
        svg = figure.find_element("css selector", "svg")
        drawn = driver.execute_script(DRAWN_SCRIPT, svg)
        where = f"{name}, plot {model['id']}"
        geometry = check_labels_and_legend(driver, where, svg, model)
        check_words(where, geometry, model)
        if drawn["width"] < 300 or drawn["height"] < 180:
            fail(f"{where}: drawn only {drawn['width']:.0f} x {drawn['height']:.0f} px")
        for series in model["series"]:
            series["_logX"] = model["logX"]
            n = finite_points(series)
            label = f"{where}, series '{series['name']}'"
            if n == 0:
                fail(f"{label}: no points in the model")
                continue
            if expected_points is not None and len(series["x"]) != expected_points:
                fail(f"{label}: {len(series['x'])} points, one per line would be {expected_points}")
            colour = series["colour"]
            if series["style"] in ("line", "line+dots") and n > 1:
                if drawn["lines"].get(colour, 0) < n:
                    fail(f"{label}: {drawn['lines'].get(colour, 0)} vertices drawn for {n} points")
            if series["style"] in ("dots", "line+dots"):
                # One more dot stands in the legend.
                if drawn["dots"].get(colour, 0) != n + 1:
                    fail(f"{label}: {drawn['dots'].get(colour, 0)} dots drawn for {n} points")
    return len(figures)


def check_quiet(driver, name):
    for entry in driver.get_log("browser"):
        if entry["level"] == "SEVERE":
            fail(f"{name}: console {entry['level']}: {entry['message']}")
    page_requests = {}
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        params = message["params"]
        if message["method"] == "Network.requestWillBeSent":
            url = params["request"]["url"]
            scheme = url.split(":", 1)[0]
            # The browser's own pages (chrome://) load their resources, and
            # may try the network, which is refused; from the report page
            # nothing but itself and data: may load.
            if params.get("documentURL", "").startswith("file://"):
                page_requests[params["requestId"]] = url
                if scheme not in ("file", "data"):
                    fail(f"{name}: a request left the page: {url}")
        if message["method"] == "Network.loadingFailed" and params["requestId"] in page_requests:
            fail(f"{name}: {page_requests[params['requestId']]} failed: {params.get('errorText')}")


# What must stand whole on one printed page, by a text of its start and of
# its end: every table (its first row's text and its last row's), every plot
# (its title and its caption) and the netlist (its first line and its last).
WHOLE_SCRIPT = """
const norm = s => s.replace(/\\s+/g, ' ').trim();
const row = r => norm(Array.from(r.cells, c => c.textContent).join(' '));
const out = [];
for (const t of document.querySelectorAll('main table')) {
  if (t.closest('details') || t.rows.length < 2) continue;
  out.push([t.id || t.className, row(t.rows[0]), row(t.rows[t.rows.length - 1])]);
}
for (const f of document.querySelectorAll('figure.plot')) {
  const model = JSON.parse(f.querySelector('script.plot-model').textContent);
  out.push([f.id, model.title, norm(f.querySelector('figcaption').textContent)]);
}
const net = document.getElementById('netlist');
if (net) {
  const lines = net.textContent.split('\\n').map(norm).filter(l => l);
  out.push(['netlist', lines[0], lines[lines.length - 1]]);
}
return out;
"""


def pdf_pages(pdf):
    """Each page's text in the order the browser wrote it, white space collapsed."""
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    count = int(re.search(r"^Pages:\s+(\d+)", info, re.M).group(1))
    pages = []
    for number in range(1, count + 1):
        text = subprocess.run(["pdftotext", "-raw", "-f", str(number), "-l", str(number), pdf, "-"],
                              capture_output=True, text=True, check=True).stdout
        pages.append(" ".join(text.split()))
    return pages


def probe(text):
    return " ".join(text.split())[:40]


def check_print_whole(driver, name, pdf):
    """No table, plot or netlist split across two A4 pages: the page that
    ends it (found by a text of its end, which is its own) begins it too; and
    no last page holding only a few lines of something."""
    pages = pdf_pages(pdf)
    for what, first, last in driver.execute_script(WHOLE_SCRIPT):
        end = next((n for n, page in enumerate(pages) if probe(last) in page), None)
        if end is None:
            fail(f"{name}: printed, the end of '{what}' ({probe(last)!r}) is on no page")
            continue
        start = pages[end].find(probe(first))
        if start < 0 or start > pages[end].find(probe(last)):
            fail(f"{name}: printed, '{what}' is split: it ends on page {end + 1}, "
                 f"which does not begin it")
    footer = "Written by vord-report."
    if len(pages) > 1 and len(pages[-1].replace(footer, "")) < 200:
        fail(f"{name}: the last printed page holds only {pages[-1][:80]!r}")


def check_layout_and_print(driver, name, page):
    width = driver.execute_script("return document.documentElement.scrollWidth")
    if width > 1280:
        fail(f"{name}: {width} px wide at a 1280 px window")
    base = os.path.splitext(page)[0]
    driver.save_screenshot(base + ".png")
    plots = driver.find_elements("id", "plots")
    if plots:
        # A viewport tall enough for the whole section, for its picture.
        height = driver.execute_script(
            "return Math.ceil(arguments[0].getBoundingClientRect().height)", plots[0])
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 1280, "height": height + 40, "deviceScaleFactor": 1, "mobile": False})
        driver.execute_script("arguments[0].scrollIntoView()", plots[0])
        plots[0].screenshot(base + "-plots.png")
        set_viewport(driver)
    pdf = driver.execute_cdp_cmd("Page.printToPDF", {
        "paperWidth": 8.27, "paperHeight": 11.69, "printBackground": False,
        "preferCSSPageSize": True})
    data = base64.b64decode(pdf["data"])
    with open(base + ".pdf", "wb") as out:
        out.write(data)
    check_print_whole(driver, name, base + ".pdf")
    pages = len(re.findall(rb"/Type\s*/Page[^s]", data))
    # Tables, plots and the netlist each kept whole cost a page or two; a
    # design of two stages adds its schematic, its values and its spread.
    most = 12 if driver.find_elements("id", "stages") else 10
    if not 1 <= pages <= most:
        fail(f"{name}: {pages} A4 pages in print")
    # Printed, the page's widest element fits the A4 width less its margins.
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print"})
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": 705, "height": 1000, "deviceScaleFactor": 1, "mobile": False})
    printed = driver.execute_script("return document.documentElement.scrollWidth")
    driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": ""})
    set_viewport(driver)
    if printed > 705:
        fail(f"{name}: {printed} px wide in print, A4 holds about 705")


# The result screen's picture: the values panel's right border, the column
# right of the divider most of whose pixels in the panel's rows are white,
# and whether it stands unbroken, no value running over it.
PANEL_BORDER_SCRIPT = """
const img = arguments[0];
const c = document.createElement('canvas');
c.width = 640; c.height = 480;
const g = c.getContext('2d');
g.drawImage(img, 0, 0);
const d = g.getImageData(0, 0, 640, 480).data;
const white = (x, y) => { const i = (y * 640 + x) * 4; return d[i] > 200 && d[i + 1] > 200 && d[i + 2] > 200; };
let border = -1, most = 0;
for (let x = 62; x < 300; ++x) {
  let n = 0;
  for (let y = 30; y < 350; ++y) n += white(x, y) ? 1 : 0;
  if (n > most) { most = n; border = x; }
}
const broken = [];
for (let y = 27; y < 354; ++y) if (!white(border, y)) broken.push(y);
return {border, broken};
"""

# The picture and the values panel side by side at 1280 px: how far the
# taller ends below the other.
EMPTY_UNDER_SCRIPT = """
const f = document.querySelector('.screen-and-panel > figure').getBoundingClientRect();
const p = document.querySelector('.screen-and-panel > div').getBoundingClientRect();
return Math.abs(f.bottom - p.bottom);
"""


def leading_number(text):
    found = re.match(r"\s*(-?[0-9.]+)", text)
    return float(found.group(1)) if found else None


def check_request_and_verdict_texts(driver, name, nearest):
    """The request row shows the input asked, and apart the one the nearest
    design takes; each verdict says what it allows; a classic design that does
    not meet the request points to the sound method's."""
    answers = [a.strip() for a in driver.find_element("id", "answers").text.split(",")]
    asked = leading_number(driver.find_element("id", "input-asked").text)
    if asked is None or abs(asked - float(answers[3])) > 1e-9:
        fail(f"{name}: the request row shows {asked} V asked, the answers {answers[3]}")
    reached = driver.find_elements("id", "input-reached")
    if nearest:
        taken = leading_number(reached[0].text) if reached else None
        if taken is None or not taken < asked:
            fail(f"{name}: the nearest design's input reads {taken}, asked {asked}")
    elif reached:
        fail(f"{name}: an input reached beside the one asked, {reached[0].text}")
    allows = driver.find_element("id", "agrees-allows").text
    if "15 % of the supply" not in allows or "20 %" not in allows:
        fail(f"{name}: 'agrees' does not say what it allows: {allows}")
    classic_fails = ", classic method" in driver.find_element("css selector", "header.page").text \
        and "no" in driver.find_element("css selector", "#meets .word").text
    hint = driver.find_elements("id", "sound-hint")
    if classic_fails and (not hint or "vord-report --method sound" not in hint[0].text):
        fail(f"{name}: a classic design that fails the request does not point to the sound one")
    if not classic_fails and hint:
        fail(f"{name}: a pointer to the sound method where none is due")


def check_design(driver, name, page):
    image = driver.find_element("css selector", "img.screen")
    natural = driver.execute_script(
        "return [arguments[0].complete, arguments[0].naturalWidth, arguments[0].naturalHeight]",
        image)
    if natural != [True, 640, 480]:
        fail(f"{name}: the result screen shows as {natural}")
    panel = driver.execute_script(PANEL_BORDER_SCRIPT, image)
    if panel["broken"]:
        fail(f"{name}: the picture's values run over the panel's border at x {panel['border']}, "
             f"rows {panel['broken'][0]} to {panel['broken'][-1]}")
    empty = driver.execute_script(EMPTY_UNDER_SCRIPT)
    if empty > 80:
        fail(f"{name}: {empty:.0f} px empty under the shorter of the picture and the panel")
    source = image.get_attribute("src")
    prefix = "data:image/png;base64,"
    if not source.startswith(prefix):
        fail(f"{name}: the result screen is not an inline PNG")
    else:
        with open(os.path.splitext(page)[0] + "-screen.png", "wb") as out:
            out.write(base64.b64decode(source[len(prefix):]))
    link = driver.find_element("id", "netlist-download")
    href = link.get_attribute("href")
    shown = driver.find_element("id", "netlist").get_attribute("textContent")
    netlist = base64.b64decode(href.split(",", 1)[1]).decode("utf-8")
    if netlist != shown or not netlist.strip():
        fail(f"{name}: the netlist download differs from the netlist shown")
    if not link.get_attribute("download").endswith(".cir"):
        fail(f"{name}: the netlist saves as {link.get_attribute('download')}")
    for verdict in ("agrees", "meets"):
        if not driver.find_elements("id", verdict):
            fail(f"{name}: no verdict '{verdict}'")
    # Both methods' designs of the request side by side, each with its figures.
    for column in (2, 3):
        cells = driver.find_elements("css selector", f"#methods-table tbody td:nth-child({column})")
        filled = [c for c in cells if c.text.strip() not in ("", "-", "not simulated")]
        if len(filled) < 20:
            fail(f"{name}: the methods table's column {column} holds {len(filled)} figures")
    # The corner list names a row for every corner the corner plot draws.
    corners = json.loads(driver.find_element(
        "css selector", "#figure-corners script.plot-model").get_attribute("textContent"))
    # A design of two stages plots each stage's corners (its series named
    # by the stage's transistor, Q1, Q2) beside the other's.
    stage_kinds = {row.text.strip() for row in driver.find_elements(
        "css selector", "#stage-values tbody tr td:first-child")} - {""}
    stages = max(1, len(stage_kinds))
    typical = [s for s in corners["series"] if s["name"].endswith("VCEQ, typical model")]
    if len(typical) != stages:
        fail(f"{name}: {len(typical)} stages' corners plotted, the design has {stages}")
    # Only each stage's worst corner's least VCE is simulated: one point a
    # stage; every other figure is VCEQ or a named estimate, none below 0 V.
    for series in corners["series"]:
        if any(y < 0 for y in series["y"]):
            fail(f"{name}: corner series '{series['name']}' goes below 0 V")
        if "simulated" in series["name"] and len(series["x"]) != stages:
            fail(f"{name}: {len(series['x'])} corners marked simulated, the worst of each "
                 f"of {stages} stages alone is")
        if not (re.match(r"(Q[0-9]+ )?VCEQ,", series["name"]) or "simulated" in series["name"]
                or "(estimate" in series["name"]):
            fail(f"{name}: corner series '{series['name']}' is neither simulated nor an estimate")
    rows = driver.find_elements("css selector", "#corner-list tbody tr")
    plotted = sum(len(s["x"]) for s in typical)
    if len(rows) != plotted or not rows:
        fail(f"{name}: {len(rows)} corners listed, {plotted} plotted")
    labels = driver.find_elements("css selector", "table.panel abbr")
    if not labels or any(not label.get_attribute("title") for label in labels):
        fail(f"{name}: a panel label without its meaning")


def main():
    scratch = sys.argv[1]
    driver = start_browser(scratch)
    try:
        for argument in sys.argv[2:]:
            fields = argument.split(":")
            kind = fields[0]
            page = fields[1] if kind in ("design", "nearest") else fields[2]
            name = os.path.basename(page)
            driver.get("file://" + os.path.abspath(page))
            check_quiet(driver, name)
            if kind in ("design", "nearest"):
                plots = check_plots(driver, name, None)
                # Four of the design, and both methods' outputs side by side.
                if plots != 6:
                    fail(f"{name}: {plots} plots, 6 expected")
                for method in ("classic", "sound"):
                    if not driver.find_elements("id", f"figure-waveform-{method}"):
                        fail(f"{name}: no output plot of the {method} design")
                check_design(driver, name, page)
                check_request_and_verdict_texts(driver, name, kind == "nearest")
            else:
                lines = int(fields[1])
                plots = check_plots(driver, name, lines)
                if plots != 5:
                    fail(f"{name}: {plots} plots, 5 expected")
                # The verdicts as the words yes and no in named rows, not as
                # numbers on an axis.
                verdicts = json.loads(driver.find_element(
                    "css selector", "#figure-sweep-verdicts script.plot-model")
                    .get_attribute("textContent"))
                if not verdicts.get("rows") or any(
                        s["style"] != "words" for s in verdicts["series"]):
                    fail(f"{name}: the verdicts are not drawn as words in rows")
                rows = driver.find_elements("css selector", "#sweep-table tbody tr")
                if len(rows) != lines:
                    fail(f"{name}: {len(rows)} rows for {lines} designs")
            check_layout_and_print(driver, name, page)
            check_quiet(driver, name)
    finally:
        driver.quit()
    with open("/proc/net/dev") as devices:
        interfaces = [line.split(":")[0].strip() for line in devices.readlines()[2:]]
    print(f"report pages: {len(sys.argv) - 2} checked, {len(failures)} failures "
          f"(network interfaces: {', '.join(interfaces)})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
