#!/usr/bin/python3
"""Makes examples/photo.png, the photo-like picture the main-job example loads.

A 320 x 240 RGB picture without alpha: a sky gradient, a sun with a soft halo, two hills,
a lake, a house, and a little fixed-seed noise so that it compresses and resamples like a
photograph. Run once from the repository root (Debian's python3 with python3-pil):

    /usr/bin/python3 tools/make_example_photo.py [output.png [output.jpg]]

It also writes examples/photo.jpg: the same picture halved to 160 x 120, as a JPEG at quality
90 with a few EXIF tags (the camera's maker and model, the date in IFD0 and the date of capture
in the EXIF IFD), for the JPEG example. The outputs are committed; running again gives the same
pixels.
"""

import random
import sys

from PIL import Image, ImageDraw, ImageFilter

WIDTH, HEIGHT = 320, 240
HORIZON = 150


def lerp(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def sky_and_ground():
    picture = Image.new("RGB", (WIDTH, HEIGHT))
    pixels = picture.load()
    for y in range(HEIGHT):
        if y < HORIZON:
            row = lerp((40, 90, 170), (250, 190, 140), y / (HORIZON - 1))
        else:
            row = lerp((70, 120, 50), (30, 70, 25), (y - HORIZON) / (HEIGHT - HORIZON - 1))
        for x in range(WIDTH):
            pixels[x, y] = row
    return picture


def scenery(picture):
    # The halo is drawn apart and blurred so that its edge fades into the sky.
    halo = Image.new("L", (WIDTH, HEIGHT), 0)
    ImageDraw.Draw(halo).ellipse((190, 40, 270, 120), fill=160)
    halo = halo.filter(ImageFilter.GaussianBlur(12))
    picture.paste(Image.new("RGB", (WIDTH, HEIGHT), (255, 240, 200)), (0, 0), halo)

    draw = ImageDraw.Draw(picture)
    draw.ellipse((210, 60, 250, 100), fill=(255, 225, 120))
    draw.ellipse((-80, 110, 180, 260), fill=(60, 105, 45))
    draw.ellipse((120, 125, 420, 280), fill=(85, 130, 55))
    draw.polygon([(20, 200), (150, 185), (190, 215), (40, 230)], fill=(60, 110, 160))
    draw.rectangle((230, 150, 290, 195), fill=(180, 70, 50))
    draw.polygon([(222, 150), (260, 118), (298, 150)], fill=(90, 50, 40))
    draw.rectangle((252, 170, 266, 195), fill=(70, 45, 30))
    draw.rectangle((236, 158, 248, 168), fill=(240, 230, 160))
    # Soften every edge a little, as a lens would.
    return picture.filter(ImageFilter.GaussianBlur(0.8))


def add_noise(picture, amplitude=6, seed=270):
    rng = random.Random(seed)
    pixels = picture.load()
    for y in range(HEIGHT):
        for x in range(WIDTH):
            pixels[x, y] = tuple(
                min(255, max(0, c + rng.randint(-amplitude, amplitude))) for c in pixels[x, y]
            )
    return picture


def save_jpeg_with_exif(picture, output):
    exif = Image.Exif()
    exif[271] = "Example Camera Works"
    exif[272] = "EC-1"
    exif[306] = "2024:05:06 07:08:09"
    exif[0x8769] = {36867: "2024:05:06 07:08:09"}
    picture.resize((WIDTH // 2, HEIGHT // 2), Image.BILINEAR).save(
        output, quality=90, exif=exif.tobytes())


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else "examples/photo.png"
    jpeg = sys.argv[2] if len(sys.argv) > 2 else "examples/photo.jpg"
    photo = add_noise(scenery(sky_and_ground()))
    photo.save(output, optimize=True)
    save_jpeg_with_exif(photo, jpeg)


if __name__ == "__main__":
    main()
