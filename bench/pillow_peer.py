#!/usr/bin/env python3
"""The peer side of the image benchmarks: the same operations through Pillow, timed here so that
the interpreter's start-up is not counted. Prints one "<case> <seconds per run>" line per case.

    pillow_peer.py codecs <png file> <bmp file> <runs>
    pillow_peer.py geometry <png file> <width> <height> <degrees> <runs>
    pillow_peer.py jpeg <jpeg file> <quality> <runs>
    pillow_peer.py tiff_webp <tiff file> <webp file> <runs>
    pillow_peer.py quantize <png file> <degrees> <runs>
    pillow_peer.py table <png file> <half-size png file> <bmp file> <runs>
    pillow_peer.py gif <animated gif file> <8-bit bmp file> <runs>

The quantize case also times Debian's ImageMagick (convert -colors 256 +dither) on a PPM copy
of the picture, process start and file writing included, and prints the mean colour error
(per channel, 0..255) of both reductions as "<case>_error <value>".
"""
import io
import os
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageChops, ImageFilter, ImageStat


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


def tiff_webp(tiff_path, webp_path, runs):
    tiff = open(tiff_path, "rb").read()
    webp = open(webp_path, "rb").read()
    print("tiff_decode", timed(runs, lambda: decode(tiff)))
    print("webp_decode", timed(runs, lambda: decode(webp)))


def mean_error(a, b):
    means = ImageStat.Stat(ImageChops.difference(a.convert("RGB"), b.convert("RGB"))).mean
    return sum(means) / len(means)


def quantize(png_path, degrees, runs):
    image = decode(open(png_path, "rb").read()).convert("RGB")
    print("quantize", timed(runs, lambda: image.quantize(256, method=Image.FASTOCTREE)))
    print("quantize_error", mean_error(image, image.quantize(256, method=Image.FASTOCTREE)))
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "photo.ppm")
        target = os.path.join(folder, "reduced.bmp")
        image.save(source)
        command = ["/usr/bin/convert", source, "+dither", "-colors", "256", "BMP3:" + target]
        try:
            print("magick", timed(runs, lambda: subprocess.run(command, check=True)))
            print("magick_error", mean_error(image, Image.open(target)))
        except (OSError, subprocess.CalledProcessError):
            pass
    print("rotate90", timed(runs, lambda: image.rotate(90, Image.NEAREST, expand=False)))
    print("rotate", timed(runs, lambda: image.rotate(degrees, Image.NEAREST, expand=False)))


def table(png_path, small_path, bmp_path, runs):
    image = decode(open(png_path, "rb").read())
    small = decode(open(small_path, "rb").read())
    bmp = open(bmp_path, "rb").read()
    print("rotate90", median(runs, lambda: image.transpose(Image.Transpose.ROTATE_90)))
    print("blur", median(runs, lambda: image.filter(ImageFilter.GaussianBlur(5))))
    print("resize_up", median(runs, lambda: small.resize(image.size, Image.BILINEAR)))
    print("rotate30", median(runs, lambda: image.rotate(30, Image.BILINEAR, expand=False)))
    print("bmp_decode", median(runs, lambda: decode(bmp)))
    # A 3 x 4 colour matrix (Pillow's matrix convert): the saturation matrix of 0.5.
    saturate = (0.6065, 0.3575, 0.036, 0, 0.1065, 0.8575, 0.036, 0, 0.1065, 0.3575, 0.536, 0)
    print("matrix", median(runs, lambda: image.convert("RGB", saturate)))
    print("resize_down", median(runs, lambda: image.resize((1000, 750), Image.BILINEAR)))


def gif(animation_path, bmp_path, runs):
    from PIL import ImageSequence

    animation = open(animation_path, "rb").read()
    picture = decode(open(bmp_path, "rb").read())

    def decode_all():
        for frame in ImageSequence.Iterator(Image.open(io.BytesIO(animation))):
            frame.load()

    print("gif_decode", median(runs, decode_all))
    print("gif_encode", median(runs, lambda: encode(picture, "GIF")))


def main(argv):
    if len(argv) == 5 and argv[1] == "codecs":
        codecs(argv[2], argv[3], int(argv[4]))
    elif len(argv) == 5 and argv[1] == "jpeg":
        jpeg(argv[2], int(argv[3]), int(argv[4]))
    elif len(argv) == 5 and argv[1] == "tiff_webp":
        tiff_webp(argv[2], argv[3], int(argv[4]))
    elif len(argv) == 5 and argv[1] == "quantize":
        quantize(argv[2], float(argv[3]), int(argv[4]))
    elif len(argv) == 7 and argv[1] == "geometry":
        geometry(argv[2], int(argv[3]), int(argv[4]), float(argv[5]), int(argv[6]))
    elif len(argv) == 5 and argv[1] == "gif":
        gif(argv[2], argv[3], int(argv[4]))
    elif len(argv) == 6 and argv[1] == "table":
        table(argv[2], argv[3], argv[4], int(argv[5]))
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
