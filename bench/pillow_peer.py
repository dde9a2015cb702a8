#!/usr/bin/env python3
"""The peer side of the image benchmarks: the same operations through Pillow, timed here so that
the interpreter's start-up is not counted. Prints one "<case> <seconds per run>" line per case.

    pillow_peer.py codecs <png file> <bmp file> <runs>
    pillow_peer.py geometry <png file> <width> <height> <degrees> <runs>
    pillow_peer.py jpeg <jpeg file> <quality> <runs>
    pillow_peer.py table <png file> <half-size png file> <bmp file> <runs>
"""
import io
import sys
import time

from PIL import Image, ImageFilter


def timed(runs, action):
    action()  # warm-up: caches, allocator, lazy imports
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        action()
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def median(runs, action):
    action()
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        action()
        times.append(time.perf_counter() - start)
    return sorted(times)[len(times) // 2]


def decode(data):
    image = Image.open(io.BytesIO(data))
    image.load()
    return image


def encode(image, fmt):
    out = io.BytesIO()
    image.save(out, fmt)
    return out.getvalue()


def codecs(png_path, bmp_path, runs):
    png = open(png_path, "rb").read()
    bmp = open(bmp_path, "rb").read()
    image = decode(png)
    print("png_decode", timed(runs, lambda: decode(png)))
    print("png_encode", timed(runs, lambda: encode(image, "PNG")))
    print("bmp_decode", timed(runs, lambda: decode(bmp)))
    print("bmp_encode", timed(runs, lambda: encode(image, "BMP")))


def geometry(png_path, width, height, degrees, runs):
    image = decode(open(png_path, "rb").read())
    print("resize", timed(runs, lambda: image.resize((width, height), Image.BILINEAR)))
    print("rotate", timed(runs, lambda: image.rotate(degrees, Image.BILINEAR, expand=False)))


def jpeg(path, quality, runs):
    data = open(path, "rb").read()
    image = decode(data)
    print("jpeg_decode", timed(runs, lambda: decode(data)))

    def save():
        out = io.BytesIO()
        image.save(out, "JPEG", quality=quality)
        return out.getvalue()

    print("jpeg_encode", timed(runs, save))


def table(png_path, small_path, bmp_path, runs):
    image = decode(open(png_path, "rb").read())
    small = decode(open(small_path, "rb").read())
    bmp = open(bmp_path, "rb").read()
    print("rotate90", median(runs, lambda: image.transpose(Image.Transpose.ROTATE_90)))
    print("blur", median(runs, lambda: image.filter(ImageFilter.GaussianBlur(5))))
    print("resize_up", median(runs, lambda: small.resize(image.size, Image.BILINEAR)))
    print("rotate30", median(runs, lambda: image.rotate(30, Image.BILINEAR, expand=False)))
    print("bmp_decode", median(runs, lambda: decode(bmp)))


def main(argv):
    if len(argv) == 5 and argv[1] == "codecs":
        codecs(argv[2], argv[3], int(argv[4]))
    elif len(argv) == 5 and argv[1] == "jpeg":
        jpeg(argv[2], int(argv[3]), int(argv[4]))
    elif len(argv) == 7 and argv[1] == "geometry":
        geometry(argv[2], int(argv[3]), int(argv[4]), float(argv[5]), int(argv[6]))
    elif len(argv) == 6 and argv[1] == "table":
        table(argv[2], argv[3], argv[4], int(argv[5]))
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
