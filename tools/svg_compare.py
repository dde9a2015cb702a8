#!/usr/bin/python3
"""Renders every SVG file of a folder with the module and with rsvg-convert and compares them.

For each NAME.svg the module's rendering (qxrun: new_image with redrawing at the document's
size, then save_png) and rsvg-convert's at the same size are written to the output folder as
NAME.module.png and NAME.rsvg.png, with NAME.diff.png showing where they differ (grey: the size
of the difference, red: above the threshold). Per file it prints the share of pixels whose
largest channel difference (premultiplied RGBA, 0-255) is above the threshold and the mean
difference. Files named in the expected-differences file (NAME.svg: reason) are marked.

Usage: tools/svg_compare.py [FOLDER] [--out DIR] [--threshold N] [--limit PERCENT]
                            [--qxrun PATH] [--expected FILE] [--check]
With --check the exit status is 1 when a file not listed as expected differs by more than the
limit or cannot be rendered.
"""
import argparse
import os
import shutil
import subprocess
import sys

from PIL import Image, ImageChops

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
QXRUN_CANDIDATES = ("build", "build-release-tests", "build-asan")


def find_qxrun():
    for folder in QXRUN_CANDIDATES:
        path = os.path.join(ROOT, folder, "host", "run", "qxrun")
        if os.access(path, os.X_OK):
            return path
    return None


def read_expected(path):
    expected = {}
    if not os.path.exists(path):
        return expected
    with open(path, encoding="utf-8") as listing:
        for line in listing:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            name, _, reason = line.partition(":")
            expected[name.strip()] = reason.strip()
    return expected


def script_text(text):
    # The runner's string literals take no escapes; such names are refused rather than quoted.
    if '"' in text or "\\" in text or "\n" in text:
        raise ValueError(f"unusable path for the runner: {text!r}")
    return f'"{text}"'


def render_module(qxrun, svg, png):
    """The document at its own size; answers (width, height) or raises RuntimeError."""
    script = (f"img = new_image({script_text(svg)}, 1, 0, 0)\n"
              "print(\"size\", img.width, img.height)\n"
              f"print(\"saved\", save_png(img, {script_text(png)}))\n")
    run = subprocess.run([qxrun, "-"], input=script, capture_output=True, text=True,
                         timeout=120, cwd=ROOT)
    size = saved = None
    for line in run.stdout.splitlines():
        words = line.split()
        if len(words) == 3 and words[0] == "size":
            size = (int(words[1]), int(words[2]))
        elif len(words) == 2 and words[0] == "saved":
            saved = words[1] == "true"
    if run.returncode != 0 or not saved or not size or size[0] <= 0 or size[1] <= 0:
        message = (run.stdout + run.stderr).strip().splitlines()
        raise RuntimeError(message[-1] if message else f"qxrun exit {run.returncode}")
    return size


def render_rsvg(svg, png, size):
    run = subprocess.run(["rsvg-convert", "-w", str(size[0]), "-h", str(size[1]), "-f", "png",
                          "-o", png, svg], capture_output=True, text=True, timeout=120)
    if run.returncode != 0:
        raise RuntimeError(run.stderr.strip() or f"rsvg-convert exit {run.returncode}")


def premultiplied(image):
    rgba = image.convert("RGBA")
    r, g, b, a = rgba.split()
    return Image.merge("RGBA", [ImageChops.multiply(c, a) for c in (r, g, b)] + [a])


def compare(module_png, rsvg_png, diff_png, threshold):
    """(share above the threshold in %, mean difference 0-255)."""
    ours = premultiplied(Image.open(module_png))
    theirs = premultiplied(Image.open(rsvg_png))
    if ours.size != theirs.size:
        theirs = theirs.resize(ours.size)
    channels = ImageChops.difference(ours, theirs).split()
    largest = channels[0]
    for channel in channels[1:]:
        largest = ImageChops.lighter(largest, channel)
    histogram = largest.histogram()
    pixels = ours.size[0] * ours.size[1]
    above = sum(histogram[threshold + 1:])
    mean = sum(value * count for value, count in enumerate(histogram)) / pixels
    grey = largest.point(lambda v: min(255, v * 4))
    mask = largest.point(lambda v: 255 if v > threshold else 0)
    picture = Image.merge("RGB", (grey, grey, grey))
    picture.paste((255, 0, 0), mask=mask)
    picture.save(diff_png)
    return 100.0 * above / pixels, mean


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", nargs="?", default=os.path.join(ROOT, "tests", "data", "svg"))
    parser.add_argument("--out", default=os.path.join(ROOT, "build", "svg-compare"))
    parser.add_argument("--threshold", type=int, default=32,
                        help="channel difference counted as a differing pixel (0-255)")
    parser.add_argument("--limit", type=float, default=1.0,
                        help="share of differing pixels (%%) above which a file differs")
    parser.add_argument("--qxrun", default=None)
    parser.add_argument("--expected", default=None,
                        help="expected-differences file (default: FOLDER/expected-differences.txt)")
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()

    qxrun = args.qxrun or find_qxrun()
    if not qxrun:
        sys.exit("no qxrun: build it first (bash tools/run builds build/host/run/qxrun)")
    if not shutil.which("rsvg-convert"):
        sys.exit("no rsvg-convert: install librsvg2-bin (tools/setup)")
    folder = os.path.abspath(args.folder)
    expected = read_expected(args.expected or os.path.join(folder, "expected-differences.txt"))
    os.makedirs(args.out, exist_ok=True)

    names = sorted(n for n in os.listdir(folder) if n.endswith(".svg"))
    close = differing = failed = expected_count = 0
    unexpected = []
    print(f"{'file':32} {'size':>9} {'differ %':>9} {'mean':>7}  verdict")
    for name in names:
        svg = os.path.join(folder, name)
        stem = os.path.join(os.path.abspath(args.out), name[:-4])
        mark = " (expected: " + expected[name] + ")" if name in expected else ""
        try:
            size = render_module(qxrun, svg, stem + ".module.png")
            render_rsvg(svg, stem + ".rsvg.png", size)
            share, mean = compare(stem + ".module.png", stem + ".rsvg.png", stem + ".diff.png",
                                  args.threshold)
        except (RuntimeError, ValueError, OSError, subprocess.TimeoutExpired) as fault:
            failed += 1
            if name in expected:
                expected_count += 1
            else:
                unexpected.append(name)
            print(f"{name:32} {'-':>9} {'-':>9} {'-':>7}  not rendered: {fault}{mark}")
            continue
        if share <= args.limit:
            close += 1
            verdict = "close"
        else:
            differing += 1
            verdict = "differs"
            if name in expected:
                expected_count += 1
            else:
                unexpected.append(name)
        size_text = f"{size[0]}x{size[1]}"
        print(f"{name:32} {size_text:>9} {share:9.2f} {mean:7.2f}  {verdict}{mark}")
    print(f"\n{len(names)} files: {close} close (at most {args.limit}% of pixels differ by more "
          f"than {args.threshold}), {differing} differ, {failed} not rendered; "
          f"{expected_count} of the differences are listed as expected")
    if unexpected:
        print("unexpected: " + ", ".join(unexpected))
    print(f"images in {args.out}")
    return 1 if args.check and unexpected else 0


if __name__ == "__main__":
    sys.exit(main())
