#!/usr/bin/env python3
"""Reads a KiCad 6 schematic back with the pin positions of KiCad's own
installed symbol library and checks it against a SPICE netlist:

  kicad_connectivity.py SCHEMATIC NETLIST [LIBRARY_FOLDER]

Every part of the netlist is on the sheet with its pins on the same nets, no
pin is left unconnected, and no two wires cross. Prints what differs and
exits 1, or exits 0."""
import math
import os
import sys


def parse(text):
    """An s-expression as nested lists of strings."""
    stack, current, i, n = [], [], 0, len(text)
    while i < n:
        c = text[i]
        if c == '(':
            stack.append(current)
            current = []
            i += 1
        elif c == ')':
            done = current
            current = stack.pop()
            current.append(done)
            i += 1
        elif c == '"':
            j, out = i + 1, []
            while text[j] != '"':
                if text[j] == '\\':
                    j += 1
                out.append(text[j])
                j += 1
            current.append(''.join(out))
            i = j + 1
        elif c.isspace():
            i += 1
        else:
            j = i
            while j < n and not text[j].isspace() and text[j] not in '()':
                j += 1
            current.append(text[i:j])
            i = j
    return current[0]


def forms(node, head):
    return [f for f in node if isinstance(f, list) and f and f[0] == head]


def form(node, head):
    found = forms(node, head)
    return found[0] if found else None


LIBRARIES = {}


def library_symbol(folder, lib_id):
    lib, name = lib_id.split(':', 1)
    if lib not in LIBRARIES:
        with open(os.path.join(folder, lib + '.kicad_sym'), encoding='utf-8') as f:
            LIBRARIES[lib] = {s[1]: s for s in forms(parse(f.read()), 'symbol')}
    symbol = LIBRARIES[lib][name]
    extends = form(symbol, 'extends')
    return library_symbol(folder, lib + ':' + extends[1]) if extends else symbol


def library_pins(folder, lib_id):
    """(number, name, x, y) of each pin, library coordinates (y up)."""
    pins = []
    for unit in forms(library_symbol(folder, lib_id), 'symbol'):
        for pin in forms(unit, 'pin'):
            at = form(pin, 'at')
            pins.append((form(pin, 'number')[1], form(pin, 'name')[1], float(at[1]), float(at[2])))
    return pins


def placed(at, mirror, px, py):
    """A library point on the sheet: KiCad's transform of an unturned symbol
    flips y; a turn is counter-clockwise as seen."""
    x, y = px, -py
    if mirror == 'x':
        y = -y
    elif mirror == 'y':
        x = -x
    angle = int(float(at[3])) % 360 if len(at) > 3 else 0
    for _ in range(angle // 90):
        x, y = y, -x
    return (round(float(at[1]) + x, 3), round(float(at[2]) + y, 3))


def netlist_parts(path):
    parts = {}
    with open(path, encoding='utf-8') as f:
        lines = f.read().splitlines()[1:]
    for line in lines:
        words = line.split()
        if not words or words[0].startswith('*') or words[0].startswith('+'):
            continue
        if words[0].lower() == '.control' or words[0].lower() == '.end':
            break
        if words[0].startswith('.'):
            continue
        name = words[0].upper()
        if name.startswith('Q'):
            parts[name] = {'C': words[1], 'B': words[2], 'E': words[3]}
        else:
            parts[name] = {'1': words[1], '2': words[2]}
    return parts


def main():
    schematic, netlist = sys.argv[1], sys.argv[2]
    folder = sys.argv[3] if len(sys.argv) > 3 else '/usr/share/kicad/symbols'
    with open(schematic, encoding='utf-8') as f:
        sheet = parse(f.read())
    problems = []
    if form(sheet, 'version')[1] != '20211123':
        problems.append('file version %s' % form(sheet, 'version')[1])
    parent = {}

    def find(a):
        parent.setdefault(a, a)
        while parent[a] != a:
            parent[a] = parent[parent[a]]
            a = parent[a]
        return a

    def union(a, b):
        parent[find(a)] = find(b)

    wires = []
    for wire in forms(sheet, 'wire'):
        (_, x1, y1), (_, x2, y2) = form(wire, 'pts')[1:3]
        a = (round(float(x1), 3), round(float(y1), 3))
        b = (round(float(x2), 3), round(float(y2), 3))
        wires.append((a, b))
        union(a, b)
    ends = {p for w in wires for p in w}
    junctions = set()
    for junction in forms(sheet, 'junction'):
        at = form(junction, 'at')
        junctions.add((round(float(at[1]), 3), round(float(at[2]), 3)))

    def inside(p, w):
        (x1, y1), (x2, y2) = w
        if p in w:
            return False
        cross = (x2 - x1) * (p[1] - y1) - (y2 - y1) * (p[0] - x1)
        return (abs(cross) < 1e-6 and min(x1, x2) - 1e-6 <= p[0] <= max(x1, x2) + 1e-6
                and min(y1, y2) - 1e-6 <= p[1] <= max(y1, y2) + 1e-6)

    # A wire's end on another wire's middle joins it (KiCad draws the dot).
    for p in ends | junctions:
        for w in wires:
            if inside(p, w):
                union(p, w[0])
                if p not in junctions:
                    problems.append('a wire ends on another at %s without a junction' % (p,))
    # No two wires cross.
    for i, (a, b) in enumerate(wires):
        for c, d in wires[i + 1:]:
            den = (b[0] - a[0]) * (d[1] - c[1]) - (b[1] - a[1]) * (d[0] - c[0])
            if abs(den) < 1e-9:
                continue
            t = ((c[0] - a[0]) * (d[1] - c[1]) - (c[1] - a[1]) * (d[0] - c[0])) / den
            u = ((c[0] - a[0]) * (b[1] - a[1]) - (c[1] - a[1]) * (b[0] - a[0])) / den
            if 1e-6 < t < 1 - 1e-6 and 1e-6 < u < 1 - 1e-6:
                problems.append('wires %s-%s and %s-%s cross' % (a, b, c, d))
    for label in forms(sheet, 'label'):
        at = form(label, 'at')
        p = (round(float(at[1]), 3), round(float(at[2]), 3))
        if p not in ends and not any(inside(p, w) for w in wires):
            problems.append('label %s is on no wire' % label[1])
        union(p, 'label:' + label[1])
    embedded = {s[1] for s in forms(form(sheet, 'lib_symbols'), 'symbol')}
    pins = {}  # (reference, pin key) -> point
    pin_points = []
    for symbol in forms(sheet, 'symbol'):
        lib_id = form(symbol, 'lib_id')[1]
        if lib_id not in embedded:
            problems.append('%s is not carried in lib_symbols' % lib_id)
        properties = {p[1]: p[2] for p in forms(symbol, 'property')}
        reference = properties['Reference']
        at = form(symbol, 'at')
        mirror = form(symbol, 'mirror')
        for number, name, px, py in library_pins(folder, lib_id):
            p = placed(at, mirror[1] if mirror else None, px, py)
            pin_points.append((reference, number, p))
            if reference.startswith('#'):
                union(p, 'power:' + properties['Value'])
            else:
                key = name if reference.startswith('Q') else number
                pins[(reference.upper(), key)] = p
    counts = {}
    for _, _, p in pin_points:
        counts[p] = counts.get(p, 0) + 1
    for reference, number, p in pin_points:
        if p not in ends and counts[p] < 2:
            on_middle = any(inside(p, w) for w in wires)
            problems.append('%s pin %s at %s is %s' % (
                reference, number, p, 'on a wire\'s middle' if on_middle else 'unconnected'))
        find(p)

    parts = netlist_parts(netlist)
    nets = {}  # netlist node -> schematic net
    owners = {}  # schematic net -> netlist node
    for reference, part_pins in parts.items():
        for key, node in part_pins.items():
            if (reference, key) not in pins:
                problems.append('%s pin %s is not on the sheet' % (reference, key))
                continue
            net = find(pins[(reference, key)])
            if nets.setdefault(node, net) != net:
                problems.append('node %s is split on the sheet (%s pin %s)' % (node, reference, key))
            if owners.setdefault(net, node) != node:
                problems.append('nodes %s and %s are joined on the sheet (%s pin %s)' % (
                    owners[net], node, reference, key))
    sheet_parts = {r for r, _ in pins}
    for extra in sorted(sheet_parts - set(parts)):
        problems.append('%s is on the sheet but not in the netlist' % extra)
    if problems:
        print('\n'.join(sorted(set(problems))))
        return 1
    print('%s: %d parts, %d nets agree with %s' % (
        os.path.basename(schematic), len(parts), len(nets), os.path.basename(netlist)))
    return 0


if __name__ == '__main__':
    sys.exit(main())
