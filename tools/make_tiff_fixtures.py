#!/usr/bin/python3
"""Makes the TIFF test files in tests/fixtures/tiff/ with Pillow and ImageMagick.

Each NAME.tif comes with NAME.rgb: Pillow's decoded pixels of every page in order (R, G, B, top
row first; premultiplied by alpha for RGBA pages), the reference the decoder's pixels are compared with.

Run once from the repository root: /usr/bin/python3 tools/make_tiff_fixtures.py
"""

import subprocess

from PIL import Image, ImageSequence

OUT = "tests/fixtures/tiff/"
CONVERT = "/usr/bin/convert"  # Debian's, not a shadowing one


def pattern(width, height, mode="RGB"):
    im = Image.new("RGB", (width, height))
    im.putdata([((x * 37 + y * 11) % 256, (x * 5 + y * 53) % 256, (x * y * 7 + 90) % 256)
                for y in range(height) for x in range(width)])
    return im.convert(mode) if mode != "RGB" else im


def reference(name):
    with Image.open(OUT + name + ".tif") as im, open(OUT + name + ".rgb", "wb") as out:
        for page in ImageSequence.Iterator(im):
            if page.mode == "RGBA":
                # libtiff's RGBA reader premultiplies unassociated alpha; the decoder then
                # drops the alpha.
                rgba = page.convert("RGBa").tobytes()
                out.write(bytes(b for i, b in enumerate(rgba) if i % 4 != 3))
            else:
                out.write(page.convert("RGB").tobytes())


def pillow(name, im, **options):
    im.save(OUT + name + ".tif", **options)
    reference(name)


def magick(name, source, *arguments):
    source.save("/tmp/qx_tiff_source.png")
    subprocess.run([CONVERT, "/tmp/qx_tiff_source.png", *arguments, OUT + name + ".tif"],
                   check=True)
    reference(name)


pillow("three_pages", pattern(12, 8), save_all=True,
       append_images=[pattern(7, 5, "L"), pattern(9, 6).quantize(16)], compression="tiff_lzw")
pillow("rgb_lzw", pattern(13, 7), compression="tiff_lzw", dpi=(72, 72))
pillow("rgba_deflate", Image.merge("RGBA", (*pattern(11, 6).split(), pattern(11, 6, "L"))),
       compression="tiff_adobe_deflate", dpi=(96, 96))
pillow("grey_packbits", pattern(10, 9, "L"), compression="packbits", dpi=(300, 300))
pillow("bilevel", pattern(21, 5, "L").point(lambda v: 255 if v > 120 else 0).convert("1"))
pillow("palette", pattern(9, 7).quantize(200))
pillow("cmyk", pattern(8, 6, "CMYK"))
pillow("grey_alpha", pattern(6, 4, "LA"))
magick("min_is_white", pattern(10, 6, "L"), "-define", "quantum:polarity=min-is-white",
       "-compress", "none")
magick("tiled", pattern(40, 36), "-define", "tiff:tile-geometry=16x16", "-compress", "zip")
magick("planar", pattern(9, 5), "-interlace", "plane", "-compress", "lzw")
magick("jpeg_compressed", pattern(16, 16), "-compress", "jpeg", "-quality", "95")
