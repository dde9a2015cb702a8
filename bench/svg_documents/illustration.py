#!/usr/bin/python3
"""Writes the render benchmark's detailed illustration: a 1000 x 1000 landscape of a few
thousand paths with linear and radial gradients, strokes with joins, caps and dashes, groups
with transforms and opacity. The same bytes on every run (fixed seed).

Usage: illustration.py OUTPUT.svg
"""
import math
import random
import sys


def number(value):
    return f"{value:.1f}".rstrip("0").rstrip(".")


def main(path):
    rng = random.Random(34)
    out = ['<?xml version="1.0"?>',
           '<svg xmlns="http://www.w3.org/2000/svg" width="1000" height="1000" '
           'viewBox="0 0 1000 1000">', "<defs>",
           '<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
           '<stop offset="0" stop-color="#0b2a5b"/><stop offset="0.6" stop-color="#6fa8dc"/>'
           '<stop offset="1" stop-color="#fce5cd"/></linearGradient>',
           '<radialGradient id="sun"><stop offset="0" stop-color="#fff7d6"/>'
           '<stop offset="0.5" stop-color="#ffd966"/><stop offset="1" stop-color="#e69138"/>'
           "</radialGradient>"]
    hills = []
    for i in range(6):
        top = ["#274e13", "#38761d", "#6aa84f", "#7f6000", "#93c47d", "#b6d7a8"][i]
        out.append(f'<linearGradient id="hill{i}" x1="0" y1="0" x2="0.2" y2="1">'
                   f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="#0c1a06"/>'
                   "</linearGradient>")
        hills.append(f"hill{i}")
    for i in range(8):
        hue = rng.randrange(0x40, 0xff)
        out.append(f'<radialGradient id="leaf{i}" cx="0.4" cy="0.4" r="0.6">'
                   f'<stop offset="0" stop-color="#{hue:02x}e07a"/>'
                   f'<stop offset="1" stop-color="#1f{hue // 2:02x}10"/></radialGradient>')
    out.append("</defs>")
    out.append('<rect width="1000" height="1000" fill="url(#sky)"/>')
    out.append('<path d="M700 180 A90 90 0 1 1 699.9 180 Z" fill="url(#sun)"/>')

    # Clouds: groups of overlapping arcs, translucent.
    for _ in range(40):
        x, y = rng.uniform(0, 1000), rng.uniform(40, 380)
        parts = []
        for _ in range(5):
            cx, cy, r = x + rng.uniform(-60, 60), y + rng.uniform(-15, 15), rng.uniform(15, 40)
            parts.append(f"M{number(cx - r)} {number(cy)} a{number(r)} {number(r)} 0 1 0 "
                         f"{number(2 * r)} 0 a{number(r)} {number(r)} 0 1 0 {number(-2 * r)} 0z")
        out.append(f'<path d="{" ".join(parts)}" fill="#ffffff" fill-opacity="0.55"/>')

    # Hills: long cubic outlines filled with gradients and stroked.
    for i, gradient in enumerate(hills):
        base = 450 + i * 90
        d = [f"M0 1000 L0 {base}"]
        x = 0
        while x < 1000:
            step = rng.uniform(60, 140)
            d.append(f"C{number(x + step / 3)} {number(base - rng.uniform(20, 120))} "
                     f"{number(x + 2 * step / 3)} {number(base + rng.uniform(-40, 60))} "
                     f"{number(x + step)} {number(base + rng.uniform(-30, 30))}")
            x += step
        d.append("L1000 1000 Z")
        out.append(f'<path d="{" ".join(d)}" fill="url(#{gradient})" stroke="#0c1a06" '
                   'stroke-width="2" stroke-linejoin="round"/>')

    # Trees: a trunk and a crown of leaves per tree, placed by transforms.
    for _ in range(120):
        x, y, s = rng.uniform(0, 1000), rng.uniform(520, 980), rng.uniform(0.4, 1.2)
        out.append(f'<g transform="translate({number(x)} {number(y)}) scale({s:.2f})">')
        out.append('<path d="M-4 0 L-3 -60 L3 -60 L4 0 Z" fill="#5b3a1a" stroke="#2b1a0a" '
                   'stroke-width="1"/>')
        for _ in range(12):
            angle = rng.uniform(0, 2 * math.pi)
            r = rng.uniform(5, 30)
            cx, cy = math.cos(angle) * r, -70 + math.sin(angle) * r * 0.8
            w, h = rng.uniform(8, 16), rng.uniform(4, 9)
            out.append(f'<path d="M{number(cx - w)} {number(cy)} Q{number(cx)} {number(cy - h)} '
                       f'{number(cx + w)} {number(cy)} Q{number(cx)} {number(cy + h)} '
                       f'{number(cx - w)} {number(cy)} Z" fill="url(#leaf{rng.randrange(8)})" '
                       'stroke="#102808" stroke-width="0.6"/>')
        out.append("</g>")

    # Grass: short stroked strokes with round caps.
    for _ in range(900):
        x, y = rng.uniform(0, 1000), rng.uniform(560, 1000)
        h = rng.uniform(6, 18)
        out.append(f'<path d="M{number(x)} {number(y)} q{number(rng.uniform(-4, 4))} '
                   f'{number(-h / 2)} {number(rng.uniform(-6, 6))} {number(-h)}" fill="none" '
                   f'stroke="#{rng.randrange(0x30, 0x70):02x}{rng.randrange(0x80, 0xc0):02x}20" '
                   'stroke-width="1.5" stroke-linecap="round"/>')

    # A fence: dashed rails and mitred posts.
    out.append('<g stroke="#3d2b1f" stroke-width="3" fill="#8b5a2b" stroke-linejoin="miter" '
               'opacity="0.9">')
    for i in range(40):
        x = 20 + i * 25
        out.append(f'<path d="M{x} 900 L{x} 850 L{x + 5} 842 L{x + 10} 850 L{x + 10} 900 Z"/>')
    out.append("</g>")
    out.append('<path d="M10 862 L1000 862 M10 885 L1000 885" fill="none" stroke="#6b4423" '
               'stroke-width="4" stroke-dasharray="18 7" stroke-linecap="butt"/>')

    # Birds: small open strokes with bevelled joins.
    for _ in range(150):
        x, y, s = rng.uniform(0, 1000), rng.uniform(60, 420), rng.uniform(4, 12)
        out.append(f'<path d="M{number(x - s)} {number(y)} L{number(x)} {number(y + s / 2)} '
                   f'L{number(x + s)} {number(y)}" fill="none" stroke="#1c1c1c" '
                   'stroke-width="1.2" stroke-linejoin="bevel"/>')

    # Flowers: rings of petals, each a closed path.
    for _ in range(200):
        x, y = rng.uniform(0, 1000), rng.uniform(700, 1000)
        colour = rng.choice(["#e06666", "#f6b26b", "#ffd966", "#8e7cc3", "#ffffff"])
        petals = []
        for k in range(6):
            a = k * math.pi / 3
            px, py = x + math.cos(a) * 4, y + math.sin(a) * 4
            petals.append(f"M{number(x)} {number(y)} L{number(px + math.cos(a + 0.5) * 3)} "
                          f"{number(py + math.sin(a + 0.5) * 3)} "
                          f"L{number(px + math.cos(a - 0.5) * 3)} "
                          f"{number(py + math.sin(a - 0.5) * 3)} Z")
        out.append(f'<path d="{" ".join(petals)}" fill="{colour}" stroke="#444" '
                   'stroke-width="0.4"/>')

    out.append("</svg>")
    with open(path, "w", encoding="utf-8") as document:
        document.write("\n".join(out) + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
