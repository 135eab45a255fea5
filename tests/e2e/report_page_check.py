"""Opens vord-report's pages in headless Chromium (Debian's, with its
ChromeDriver) with every request to the network refused, and checks what a
reader would see: no console errors, no request leaving the page, every plot
drawing each series of its model, the result screen's picture, the netlist
download, the layout at 1280 x 800 and the print on A4.

usage: report_page_check.py SCRATCH PAGE ...
where PAGE is design:PAGE.html or sweep:N:PAGE.html (N design lines).
Writes a screenshot and a PDF of each page beside it, and a design page's
picture of the result screen as PAGE-screen.png."""

import base64
import json
import os
import re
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
for (const p of svg.querySelectorAll('polyline')) {
  const c = p.getAttribute('stroke');
  if (c === markColour) { dashes.push(box(p.getBoundingClientRect())); continue; }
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
return {dashes, texts, vertices};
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
    names = {s["name"] for s in model["series"] if s["style"] != "words"}
    colours = {s["colour"] for s in model["series"]}
    for text in drawn["texts"]:
        if text["text"] not in names:
            continue
        for x, y, colour in drawn["vertices"]:
            if colour in colours and overlaps(text["box"], [x, y, x, y], 0.5):
                fail(f"{where}: the legend's '{text['text']}' stands over the data")
                break
    return drawn


def check_words(where, drawn, model):
    """A series drawn as words: each point its word, in its colour, and each
    row named; no numbers on such a plot's y axis."""
    for series in model["series"]:
        if series["style"] != "words":
            continue
        n = finite_points(series)
        written = sum(1 for t in drawn["texts"]
                      if t["text"] == series["word"] and t["fill"] == series["colour"])
        if written != n:
            fail(f"{where}: '{series['word']}' written {written} times for {n} designs")
    shown = {t["text"] for t in drawn["texts"]}
    for row in model.get("rows", []):
        if row not in shown:
            fail(f"{where}: the row '{row}' is not named")
    if model.get("rows"):
        ys = [t for t in drawn["texts"] if re.fullmatch(r"-?[0-9.]+", t["text"])]
        xs_top = min((t["box"][1] for t in ys), default=None)
        bottom_words = max((t["box"][3] for t in drawn["texts"] if t["text"] in ("yes", "no")),
                           default=0)
        if xs_top is not None and xs_top < bottom_words:
            fail(f"{where}: numbers beside the rows of words")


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
    pages = len(re.findall(rb"/Type\s*/Page[^s]", data))
    if not 1 <= pages <= 8:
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


def check_design(driver, name, page):
    image = driver.find_element("css selector", "img.screen")
    natural = driver.execute_script(
        "return [arguments[0].complete, arguments[0].naturalWidth, arguments[0].naturalHeight]",
        image)
    if natural != [True, 640, 480]:
        fail(f"{name}: the result screen shows as {natural}")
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
    # Only the worst corner's least VCE is simulated: it stands alone as one
    # point; every other figure is VCEQ or a named estimate, none below 0 V.
    for series in corners["series"]:
        if any(y < 0 for y in series["y"]):
            fail(f"{name}: corner series '{series['name']}' goes below 0 V")
        if "simulated" in series["name"] and len(series["x"]) != 1:
            fail(f"{name}: {len(series['x'])} corners marked simulated, the worst alone is")
        if not (series["name"].startswith("VCEQ,") or "simulated" in series["name"]
                or "(estimate" in series["name"]):
            fail(f"{name}: corner series '{series['name']}' is neither simulated nor an estimate")
    rows = driver.find_elements("css selector", "#corner-list tbody tr")
    if len(rows) != len(corners["series"][0]["x"]) or not rows:
        fail(f"{name}: {len(rows)} corners listed, {len(corners['series'][0]['x'])} plotted")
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
            page = fields[1] if kind == "design" else fields[2]
            name = os.path.basename(page)
            driver.get("file://" + os.path.abspath(page))
            check_quiet(driver, name)
            if kind == "design":
                plots = check_plots(driver, name, None)
                # Four of the design, and both methods' outputs side by side.
                if plots != 6:
                    fail(f"{name}: {plots} plots, 6 expected")
                for method in ("classic", "sound"):
                    if not driver.find_elements("id", f"figure-waveform-{method}"):
                        fail(f"{name}: no output plot of the {method} design")
                check_design(driver, name, page)
            else:
                lines = int(fields[1])
                plots = check_plots(driver, name, lines)
                if plots != 5:
                    fail(f"{name}: {plots} plots, 5 expected")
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
