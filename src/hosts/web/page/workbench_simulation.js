// The workbench's simulations: each designed answer line goes to the
// simulator's worker (fetched after the PC screen's first frame), which
// answers with vord-batch's JSON for the classic design simulated and for
// the sound design. The page shows both verdicts with their reasons and the
// simulated figures; each figure carries data-key (its key in that JSON)
// and data-value (the number itself), in a section whose data-outcome says
// which JSON: "classic" (vord-batch --simulate) or "sound" (--method sound).
// Each design offers its bench files (vord-batch --export-dir's netlist,
// KiCad schematic, parts list and model file) as downloads, each link's
// data-key naming the design and the file: "classic.bench.cir"; and its
// report page, the page vord-report (--method sound for the sound design)
// makes for the request, made in the worker by the same code when asked
// for: "classic.report.html".
'use strict';

(function () {
  // A run that takes longer is given up: the worker is ended, the user is
  // told, and a new worker takes the next line (ngspice in the page has no
  // thread to halt). Tests may set window.vordRunLimitMs (milliseconds, a
  // positive number) to a limit of their own; it is read at each run.
  const kRunLimitMs = 30000;
  function runLimitMs() {
    const asked = Number(window.vordRunLimitMs);
    return Number.isFinite(asked) && asked > 0 ? asked : kRunLimitMs;
  }
  const section = document.getElementById('simulation');
  const body = document.getElementById('simulation-body');
  const workbench = document.getElementById('workbench');

  const stats = {
    startMs: null, classicMs: null, soundMs: null, results: 0, runs: [], lastLine: null, lastResultMs: null,
    plots: [], soundPlots: [], stopped: 0, reports: 0,
  };
  let worker = null;
  let nextId = 0;
  let latest = { id: -1, line: null };
  let watchdog = null;
  let shown = { classic: null, sound: null, plots: { classic: [], sound: [] }, stages: null };
  // Each design's bench files as object URLs: [name, url] pairs, or the
  // reason there are none; revoked when the design they belong to goes.
  let benches = { classic: null, sound: null };
  // Each design's report page: null (not asked for), 'making', an object
  // URL, or {error}; revoked with the design.
  let reports = { classic: null, sound: null };
  const benchFiles = [
    ['cir', 'the netlist (ngspice -b runs it)'], ['kicad_sch', 'the KiCad schematic'],
    ['bom.csv', 'the parts list'], ['lib', 'the transistor models'],
  ];

  const units = {
    VB: 'V', VE: 'V', VCEQ: 'V', ICQ: 'A', gain: '', Zin: 'Ω', fLow3dB: 'Hz', fHigh3dB: 'Hz',
    THDpercent: '%', outPeakPos: 'V', outPeakNeg: 'V', VinFor1pctTHD: 'V', VCEQmin: 'V',
    VCEQmax: 'V', ICQmin: 'A', ICQmax: 'A', VCEmin: 'V', THDlimitPercent: '%', gainFromTargetPercent: '%',
  };
  const readings = {
    VB: 'Base voltage', VE: 'Emitter voltage', VCEQ: 'Collector–emitter voltage',
    ICQ: 'Collector current', gain: 'Gain', Zin: 'Input impedance', fLow3dB: 'Low −3 dB',
    fHigh3dB: 'High −3 dB', THDpercent: 'THD at the input', outPeakPos: 'Output peak +',
    outPeakNeg: 'Output peak −', VinFor1pctTHD: 'Input for 1 % THD', VCEQmin: 'VCEQ, lowest corner',
    VCEQmax: 'VCEQ, highest corner', ICQmin: 'ICQ, lowest corner', ICQmax: 'ICQ, highest corner',
    VCEmin: 'Lowest VCE', THDlimitPercent: 'THD limit', gainFromTargetPercent: 'Gain from the target',
  };
  const letters = [[1e9, 'G'], [1e6, 'M'], [1e3, 'k'], [1, ''], [1e-3, 'm'], [1e-6, 'µ'], [1e-9, 'n'], [1e-12, 'p']];

  // Four significant digits with an engineering letter: 52.64 MHz, 1.643 mA.
  function engineering(value, unit) {
    if (value === null || value === undefined) return '—';
    if (unit === '%' || unit === '') return Number(value.toPrecision(4)).toString() + (unit ? ' ' + unit : '');
    const magnitude = Math.abs(value);
    const [scale, letter] = magnitude === 0 ? [1, ''] : (letters.find(([s]) => magnitude >= s) || letters[letters.length - 1]);
    return Number((value / scale).toPrecision(4)).toString() + ' ' + letter + unit;
  }

  function element(tag, text, attributes) {
    const made = document.createElement(tag);
    if (text !== undefined && text !== null) made.textContent = text;
    for (const [name, value] of Object.entries(attributes || {})) made.setAttribute(name, value);
    return made;
  }

  function verdict(title, key, judged) {
    const block = element('div', null, { class: 'verdict-block' });
    const ok = judged && judged.ok;
    block.append(element('p', `${title}: ${ok ? 'yes' : 'no'}`, {
      class: 'verdict ' + (ok ? 'pass' : 'fail'), 'data-key': key + '.ok', 'data-value': String(ok) }));
    if (judged && judged.reasons.length) {
      const list = element('ul', null, { class: 'reasons' });
      judged.reasons.forEach((reason, index) => list.append(element('li', reason, { 'data-key': `${key}.reasons.${index}` })));
      block.append(list);
    }
    return block;
  }

  function figures(object, prefix, names) {
    const list = element('dl', null, { class: 'panel figures' });
    for (const name of names) {
      if (!(name in object)) continue;
      const row = element('div');
      const value = object[name];
      row.append(element('dt', readings[name] || name));
      row.append(element('dd', engineering(value, units[name] || ''), {
        'data-key': prefix + name, 'data-value': value === null ? 'null' : String(value) }));
      list.append(row);
    }
    return list;
  }

  // What the request asked beyond the six answers, as vord-batch's JSON
  // states it: the defaults stated, none where nothing is asked.
  const asked = [
    ['gain', 'Gain asked', (v) => (v === 'most' ? 'the most' : engineering(v, ''))],
    ['rs', 'Source impedance', (v) => (v === 0 ? '0 Ω (an ideal source)' : engineering(v, 'Ω'))],
    ['zin', 'Least input impedance', (v) => (v === null ? 'none asked' : engineering(v, 'Ω'))],
    ['fhigh', 'Top of the band', (v) => engineering(v, 'Hz')],
    ['ilimit', 'Most supply current', (v) => (v === null ? 'none asked' : engineering(v, 'A'))],
    ['part', 'Transistor part', (v) => (v === null ? 'any' : v)],
  ];
  function requestList(request) {
    const block = element('div', null, { class: 'request' });
    block.append(element('h4', 'What the request asked'));
    const list = element('dl', null, { class: 'panel figures' });
    for (const [name, reading, shown] of asked) {
      if (!(name in request)) continue;
      const value = request[name];
      const row = element('div');
      row.append(element('dt', reading));
      row.append(element('dd', shown(value), {
        'data-key': 'request.' + name, 'data-value': value === null ? 'null' : String(value) }));
      list.append(row);
    }
    block.append(list);
    return block;
  }

  function panelOf(outcome) {
    const list = element('dl', null, { class: 'panel' });
    for (const [label, text] of Object.entries(outcome.panel)) {
      const row = element('div');
      row.append(element('dt', label), element('dd', text, { 'data-key': 'panel.' + label }));
      list.append(row);
    }
    return list;
  }

  const kSvg = 'http://www.w3.org/2000/svg';
  const kPlot = { width: 480, height: 300, left: 56, right: 12, top: 28, bottom: 40 };

  function svgElement(tag, attributes, text) {
    const made = document.createElementNS(kSvg, tag);
    for (const [name, value] of Object.entries(attributes || {})) made.setAttribute(name, value);
    if (text !== undefined) made.textContent = text;
    return made;
  }

  function short(value) {
    return Math.abs(value) >= 1e4 || (Math.abs(value) < 1e-2 && value !== 0)
      ? value.toExponential(1) : Number(value.toPrecision(3)).toString();
  }

  // One plot from its model (the simulator's numbers): each series a
  // polyline (or dots) with data-points, each mark a dashed line.
  function plotSvg(model) {
    // Rows of short texts under the x axis (the corners' resistor ends)
    // take room of their own below it.
    const rows = model.xRows || [];
    const height = kPlot.height + 14 * rows.length;
    const w = kPlot.width - kPlot.left - kPlot.right;
    const h = kPlot.height - kPlot.top - kPlot.bottom;
    const fx = (x) => (model.logX ? Math.log10(x) : x);
    const points = (series) => series.x.map((x, i) => [x, series.y[i]])
      .filter(([x, y]) => x !== null && y !== null && (!model.logX || x > 0));
    const all = model.series.flatMap(points);
    const xs = all.map(([x]) => fx(x));
    const ys = all.map(([, y]) => y);
    for (const mark of model.marks) {
      if (mark.axis === 'y') ys.push(mark.at);
    }
    let [x0, x1] = [Math.min(...xs), Math.max(...xs)];
    let [y0, y1] = [Math.min(...ys), Math.max(...ys)];
    if (!(x1 > x0)) { x0 -= 1; x1 += 1; }
    // Room beside the first and last texts of the rows under the axis.
    if (rows.length) { x0 -= 0.5; x1 += 0.5; }
    if (!(y1 > y0)) { y0 -= 1; y1 += 1; }
    const pad = (y1 - y0) * 0.05;
    y0 -= pad; y1 += pad;
    const px = (x) => kPlot.left + (fx(x) - x0) / (x1 - x0) * w;
    const py = (y) => kPlot.top + (y1 - y) / (y1 - y0) * h;
    const svg = svgElement('svg', { viewBox: `0 0 ${kPlot.width} ${height}`, role: 'img',
      'aria-label': model.title, 'data-plot': model.id, 'data-rows': String(rows.length) });
    svg.append(svgElement('title', {}, model.title));
    svg.append(svgElement('text', { x: kPlot.left, y: 16 }, model.title));
    svg.append(svgElement('rect', { class: 'axis', x: kPlot.left, y: kPlot.top, width: w, height: h }));
    const xLow = model.logX ? 10 ** x0 : x0;
    const xHigh = model.logX ? 10 ** x1 : x1;
    // A plot with rows under its axis numbers its points: the first and the last.
    const [xFirst, xLast] = rows.length ? [Math.min(...xs), Math.max(...xs)] : [xLow, xHigh];
    svg.append(svgElement('text', { x: rows.length ? px(xFirst) : kPlot.left, y: kPlot.top + h + 14,
      'text-anchor': rows.length ? 'middle' : 'start' }, short(xFirst)));
    svg.append(svgElement('text', { x: rows.length ? px(xLast) : kPlot.left + w, y: kPlot.top + h + 14,
      'text-anchor': rows.length ? 'middle' : 'end' }, short(xLast)));
    svg.append(svgElement('text', { x: kPlot.left + w / 2, y: kPlot.height - 6, 'text-anchor': 'middle' }, model.x));
    rows.forEach((row, r) => {
      const y = kPlot.height + 14 * r + 8;
      svg.append(svgElement('text', { x: kPlot.left - 4, y, 'text-anchor': 'end' }, row.name));
      row.texts.forEach((text, i) => {
        const x = px(i + 1);
        if (Number.isFinite(x)) svg.append(svgElement('text', { x, y, 'text-anchor': 'middle' }, text));
      });
    });
    svg.append(svgElement('text', { x: kPlot.left - 4, y: kPlot.top + 10, 'text-anchor': 'end' }, short(y1)));
    svg.append(svgElement('text', { x: kPlot.left - 4, y: kPlot.top + h, 'text-anchor': 'end' }, short(y0)));
    svg.append(svgElement('text', { x: 12, y: kPlot.top + h / 2, transform: `rotate(-90 12 ${kPlot.top + h / 2})`,
      'text-anchor': 'middle' }, model.y));
    for (const mark of model.marks) {
      const at = mark.axis === 'x' ? px(mark.at) : py(mark.at);
      if (!Number.isFinite(at)) continue;
      const line = mark.axis === 'x'
        ? { x1: at, x2: at, y1: kPlot.top, y2: kPlot.top + h } : { x1: kPlot.left, x2: kPlot.left + w, y1: at, y2: at };
      svg.append(svgElement('line', { ...line, class: 'mark', 'stroke-dasharray': '4 3' }));
    }
    model.series.forEach((series, index) => {
      const shown = points(series);
      const cls = 'series' + ['', ' second', ' third', ' fourth'][Math.min(index, 3)];
      const path = shown.map(([x, y]) => `${px(x).toFixed(1)},${py(y).toFixed(1)}`).join(' ');
      const drawn = series.style === 'dots'
        ? svgElement('path', { class: cls + ' dots', d: shown.map(([x, y]) => `M${px(x).toFixed(1)} ${py(y).toFixed(1)}h0.01`).join('') })
        : svgElement('polyline', { class: cls, points: path });
      drawn.dataset.series = series.name;
      drawn.dataset.points = String(shown.length);
      drawn.append(svgElement('title', {}, series.name));
      svg.append(drawn);
    });
    return svg;
  }

  function plotsPart(plots) {
    const part = element('div', null, { class: 'plots' });
    for (const model of plots) {
      const figure = element('figure');
      figure.append(plotSvg(model));
      const names = model.series.map((series) => series.name).join('; ');
      figure.append(element('figcaption', names, { class: 'muted' }));
      part.append(figure);
    }
    return part;
  }

  function forgetBenches() {
    for (const bench of Object.values(benches)) {
      if (bench && bench.links) bench.links.forEach(([, url]) => URL.revokeObjectURL(url));
    }
    benches = { classic: null, sound: null };
    for (const report of Object.values(reports)) {
      if (report && report.url) URL.revokeObjectURL(report.url);
    }
    reports = { classic: null, sound: null };
  }

  // The report page of a design: asked for by its button, made in the
  // worker (a full simulation of the design and one of the other method's
  // beside it, as vord-report makes them), then offered as a download.
  function reportPart(kind) {
    const part = element('div', null, { class: 'report-download' });
    part.append(element('h4', 'The report page'));
    const report = reports[kind];
    const command = kind === 'sound' ? 'vord-report --method sound' : 'vord-report';
    if (report === null) {
      const button = element('button', 'Make the report page', { type: 'button', 'data-report': kind });
      button.addEventListener('click', () => askReport(kind));
      part.append(button, ` as ${command} makes it for this request`);
    } else if (report === 'making') {
      part.append(element('p', 'Making the report page…', { class: 'muted', 'aria-busy': 'true' }));
    } else if (report.error !== undefined) {
      part.append(element('p', 'No report page: ' + report.error, { class: 'muted', 'data-key': kind + '.report.error' }));
    } else {
      const item = element('p');
      item.append(element('a', report.name, { href: report.url, download: report.name, 'data-key': kind + '.report.html' }));
      item.append(` — the page ${command} makes for this request, with its plots and downloads`);
      part.append(item);
    }
    return part;
  }

  function askReport(kind) {
    if (!worker || latest.line === null || reports[kind] !== null) return;
    reports[kind] = 'making';
    render();
    worker.postMessage({ id: latest.id, line: latest.line, report: kind });
    awaiting.reports += 1;
    arm();
  }

  function keepBench(kind, bench) {
    if (!bench) {
      benches[kind] = null;
    } else if (bench.error !== undefined) {
      benches[kind] = { error: bench.error };
    } else {
      benches[kind] = { links: Object.entries(bench).map(([name, text]) =>
        [name, URL.createObjectURL(new Blob([text], { type: 'text/plain' }))]) };
    }
  }

  function benchPart(kind) {
    const bench = benches[kind];
    if (!bench) return null;
    const part = element('div', null, { class: 'bench' });
    part.append(element('h4', 'Take it to the bench'));
    if (bench.error !== undefined) {
      part.append(element('p', 'No bench files: ' + bench.error, { class: 'muted', 'data-key': kind + '.bench.error' }));
      return part;
    }
    const list = element('ul', null, { class: 'downloads' });
    for (const [name, url] of bench.links) {
      const extension = name.slice(kind.length + 1);
      const known = benchFiles.find(([file]) => file === extension);
      const item = element('li');
      item.append(element('a', name, { href: url, download: name, 'data-key': `${kind}.bench.${extension}` }));
      if (known) item.append(' — ' + known[1]);
      list.append(item);
    }
    part.append(list);
    return part;
  }

  function classicPart(outcome) {
    const part = element('section', null, { 'data-outcome': 'classic', 'aria-labelledby': 'sim-classic' });
    part.append(element('h3', 'The classic design, simulated', { id: 'sim-classic' }));
    const simulation = outcome.simulation;
    if (outcome.error !== undefined || !simulation) {
      part.append(element('p', outcome.error || 'no simulation', { class: 'muted' }));
      return part;
    }
    if (simulation.error !== undefined) {
      part.append(element('p', 'The simulation failed: ' + simulation.error, { class: 'verdict fail', 'data-key': 'simulation.error' }));
      return part;
    }
    part.append(verdict('Agrees with its panel', 'simulation.agreesWithPanel', simulation.agreesWithPanel));
    part.append(verdict('Meets the request (THD up to 10 %)', 'simulation.meetsRequest', simulation.meetsRequest));
    part.append(figures(simulation, 'simulation.', ['gain', 'Zin', 'fLow3dB', 'fHigh3dB', 'THDpercent',
      'outPeakPos', 'outPeakNeg', 'VinFor1pctTHD', 'VB', 'VE', 'VCEQ', 'ICQ']));
    if (simulation.corners) {
      part.append(figures(simulation.corners, 'simulation.corners.', ['VCEQmin', 'VCEQmax', 'ICQmin', 'ICQmax']));
    }
    if (outcome.request) part.append(requestList(outcome.request));
    if (shown.plots.classic.length) part.append(plotsPart(shown.plots.classic));
    const bench = benchPart('classic');
    if (bench) part.append(bench);
    part.append(reportPart('classic'));
    return part;
  }

  // A design of two stages: the report page's schematic of the chain (an
  // SVG the simulator's module draws) and every stage's values, parsed as
  // documents of their own and taken in, never written as markup.
  const stageNames = { commonEmitter: 'common emitter', emitterFollower: 'emitter follower' };
  function stagesPart(chain) {
    const part = element('div', null, { class: 'stages', 'data-view': 'sound.stages' });
    if (chain.error !== undefined) {
      part.append(element('p', 'No schematic of the stages: ' + chain.error, { class: 'muted', 'data-view': 'sound.stages.error' }));
      return part;
    }
    const kinds = chain.stages.map((kind) => stageNames[kind] || kind);
    part.append(element('h4', `Its ${kinds.length} stages: ${kinds.join(' and ')}`));
    const svg = new DOMParser().parseFromString(chain.svg, 'image/svg+xml').documentElement;
    if (svg.nodeName === 'svg') {
      const figure = element('figure', null, { class: 'chain' });
      figure.append(document.importNode(svg, true));
      part.append(figure);
    }
    const values = new DOMParser().parseFromString(chain.values, 'text/html').body;
    for (const child of [...values.children]) part.append(document.importNode(child, true));
    return part;
  }

  // The design across its part's spread, as vord-batch's sound.spread
  // gives it (for two stages, the whole chain's): the verdict there, and
  // each worst figure with the corner where it falls.
  const spreadWorst = [
    ['VCEmin', 'Lowest VCE', 'V'], ['THDmax', 'Most THD', '%'], ['gainMin', 'Least gain', ''],
    ['gainMax', 'Most gain', ''], ['ZinMin', 'Least input impedance', 'Ω'],
  ];
  function spreadPart(spread) {
    const block = element('div', null, { class: 'spread' });
    block.append(element('h4', 'Across the part\'s spread'));
    block.append(element('p', 'IS times and divided by 3, the current gain from the datasheet\'s least ' +
      'to its most, 0 and 50 °C, at the tolerance corners.', { class: 'muted' }));
    block.append(verdict('Meets the request there', 'sound.spread', spread));
    const list = element('dl', null, { class: 'worst' });
    for (const [name, reading, unit] of spreadWorst) {
      if (!spread[name]) continue;
      const row = element('div');
      row.append(element('dt', reading));
      const dd = element('dd');
      dd.append(element('span', engineering(spread[name].value, unit), {
        'data-key': `sound.spread.${name}.value`, 'data-value': String(spread[name].value) }));
      dd.append(' at ');
      dd.append(element('span', spread[name].corner, { 'data-key': `sound.spread.${name}.corner` }));
      row.append(dd);
      list.append(row);
    }
    block.append(list);
    return block;
  }

  function soundPart(outcome) {
    const part = element('section', null, { 'data-outcome': 'sound', 'aria-labelledby': 'sim-sound' });
    part.append(element('h3', 'The sound design', { id: 'sim-sound' }));
    if (outcome.error !== undefined) {
      part.append(element('p', outcome.error, { class: 'verdict fail', 'data-key': 'error' }));
      return part;
    }
    const sound = outcome.sound;
    part.append(element('p', sound.met ? 'It meets the request.' : 'It does not meet the request: ' + sound.reasonText, {
      class: 'verdict ' + (sound.met ? 'pass' : 'fail'), 'data-key': 'sound.met', 'data-value': String(sound.met) }));
    part.append(verdict('Agrees with its panel', 'sound.agreesWithPanel', sound.agreesWithPanel));
    part.append(verdict('Meets the request', 'sound.meetsRequest', sound.meetsRequest));
    part.append(figures(sound, 'sound.', ['gain', 'gainFromTargetPercent', 'fLow3dB', 'THDpercent', 'VCEmin', 'THDlimitPercent']));
    if (sound.spread) part.append(spreadPart(sound.spread));
    if (outcome.request) part.append(requestList(outcome.request));
    const chain = shown.stages;
    part.append(element('h4', chain ? 'Its first stage\'s values panel' : 'Its values panel'));
    part.append(panelOf(outcome));
    if (chain) part.append(stagesPart(chain));
    if (shown.plots.sound.length) part.append(plotsPart(shown.plots.sound));
    const bench = benchPart('sound');
    if (bench) part.append(bench);
    part.append(reportPart('sound'));
    return part;
  }

  function render() {
    body.replaceChildren();
    if (shown.classic) body.append(classicPart(shown.classic));
    else body.append(element('p', 'Simulating…', { class: 'muted', 'aria-busy': 'true' }));
    if (shown.sound) body.append(soundPart(shown.sound));
    else if (shown.classic) body.append(element('p', 'Designing by the sound method…', { class: 'muted', 'aria-busy': 'true' }));
    section.hidden = false;
  }

  function onReply(event) {
    const reply = event.data;
    if (reply.kind === 'failure') {
      body.replaceChildren(element('p', 'The simulator stopped: ' + reply.failure, { class: 'verdict fail' }));
      section.hidden = false;
      awaiting = { line: false, reports: 0 };
      arm();
      return;
    }
    if (reply.kind === 'report') {
      awaiting.reports = Math.max(0, awaiting.reports - 1);
      arm();
      if (reply.id !== latest.id || reply.skipped) return;
      const kind = reply.method;
      reports[kind] = reply.error !== undefined ? { error: reply.error }
        : { name: reply.name, url: URL.createObjectURL(new Blob([reply.html], { type: 'text/html' })) };
      stats.reports += 1;
      render();
      return;
    }
    if (reply.id !== latest.id) return;
    const now = performance.now();
    shown[reply.kind] = reply.outcome;
    shown.plots[reply.kind] = reply.plots || [];
    if (reply.kind === 'sound') shown.stages = reply.stages || null;
    keepBench(reply.kind, reply.bench);
    if (reply.kind === 'classic') stats.plots = shown.plots.classic;
    else stats.soundPlots = shown.plots.sound;
    stats.runs.push({ kind: reply.kind, ms: reply.ms });
    if (reply.kind === 'classic' && stats.classicMs === null) stats.classicMs = now;
    if (reply.kind === 'sound') {
      awaiting.line = false;
      if (stats.soundMs === null) stats.soundMs = now;
      stats.results += 1;
      stats.lastLine = reply.line;
      stats.lastResultMs = now;
      workbench.dataset.simulated = String(stats.results);
    }
    arm();  // each answer starts the limit afresh for the next
    render();
    document.dispatchEvent(new CustomEvent('vord-simulated', { detail: { kind: reply.kind, line: reply.line, outcome: reply.outcome } }));
  }

  // The limit runs while the worker owes an answer: the line's designs,
  // or a report page asked for.
  let awaiting = { line: false, reports: 0 };
  function arm() {
    clearTimeout(watchdog);
    watchdog = null;
    if (awaiting.line || awaiting.reports > 0) watchdog = setTimeout(stopWorker, runLimitMs());
  }

  function seconds(ms) {
    return Number((ms / 1000).toPrecision(3)).toString();
  }

  function stopWorker() {
    const limit = runLimitMs();
    watchdog = null;
    if (worker) worker.terminate();
    worker = null;
    awaiting = { line: false, reports: 0 };
    for (const kind of Object.keys(reports)) if (reports[kind] === 'making') reports[kind] = null;
    stats.stopped += 1;
    workbench.dataset.simulationStopped = String(stats.stopped);
    body.replaceChildren(element('p', `The simulation gave no answer within ${seconds(limit)} s, so it was ` +
      'stopped. Edit the request to simulate it again.', { class: 'verdict fail', role: 'alert', id: 'simulation-stopped' }));
    section.hidden = false;
  }

  function startWorker() {
    worker = new Worker('simulator_worker.js');
    worker.onmessage = onReply;
    worker.onerror = (event) => {
      event.preventDefault();
      body.replaceChildren(element('p', 'The simulator could not start: ' + (event.message || 'its worker failed'), { class: 'verdict fail' }));
      section.hidden = false;
    };
  }

  function simulate(line) {
    if (!worker) {
      stats.startMs = performance.now();
      startWorker();
    }
    latest = { id: nextId++, line };
    shown = { classic: null, sound: null, plots: { classic: [], sound: [] }, stages: null };
    forgetBenches();
    render();
    worker.postMessage({ id: latest.id, line });
    awaiting.line = true;
    arm();
  }

  document.addEventListener('vord-design', (event) => {
    if (event.detail === null) {
      latest = { id: nextId++, line: null };
      shown = { classic: null, sound: null, plots: { classic: [], sound: [] }, stages: null };
      forgetBenches();
      awaiting.line = false;
      arm();
      body.replaceChildren();
      section.hidden = true;
      return;
    }
    simulate(event.detail.line);
  });

  window.vordSimulation = { stats, requestList };
})();
