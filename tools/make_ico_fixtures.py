#!/usr/bin/python3
"""Makes the icon test files in tests/fixtures/ico/ with Pillow and ImageMagick.

Each NAME.ico comes with NAME.rgba: Pillow's decoded pixels of every entry in directory order
(R, G, B, A, top row first; only
the first entry of pillow_png), the reference the decoder's pixels are compared with.

Run once from the repository root: /usr/bin/python3 tools/make_ico_fixtures.py
"""

import struct
import subprocess

from PIL import IcoImagePlugin, Image

OUT = "tests/fixtures/ico/"
CONVERT = "/usr/bin/convert"  # Debian's, not a shadowing one


def picture(side):
    im = Image.new("RGBA", (side, side))
    im.putdata([((x * 37 + y * 11) % 256, (x * 5 + y * 53) % 256, (x * y * 7 + 90) % 256,
                 0 if (x + y) % 5 == 0 else 255) for y in range(side) for x in range(side)])
    return im


def quadrants(side):
    im = Image.new("RGBA", (side, side), (200, 30, 60, 255))
    im.paste((10, 220, 90, 128), (side // 2, 0, side, side // 2))
    im.paste((0, 0, 0, 0), (0, side // 2, side // 2, side))
    return im


def halves(side, mode, left, alpha=None):
    """Left half `left`, right half magenta; with `alpha`, every pixel's alpha is that."""
    im = Image.new(mode, (side, side), (255, 0, 255) + ((alpha,) if alpha is not None else ()))
    im.paste(left + ((alpha,) if alpha is not None else ()), (0, 0, side // 2, side))
    return im


def reference(name, entries=None):
    data = open(OUT + name + ".ico", "rb").read()
    count = entries or struct.unpack_from("<H", data, 4)[0]
    ico = IcoImagePlugin.IcoFile(open(OUT + name + ".ico", "rb"))
    # Pillow keeps its entries largest first: put them back in file order (by offset, which
    # these writers give in directory order).
    order = sorted(range(len(ico.entry)), key=lambda i: ico.entry[i]["offset"])
    with open(OUT + name + ".rgba", "wb") as out:
        for i in order[:count]:
            out.write(ico.frame(i).convert("RGBA").tobytes())


picture(64).save(OUT + "pillow_bmp.ico", sizes=[(16, 16), (32, 32)], bitmap_format="bmp")
reference("pillow_bmp")
quadrants(256).save(OUT + "pillow_png.ico", sizes=[(16, 16), (256, 256)])
reference("pillow_png", 1)  # the 256 x 256 entry is checked by its quadrants
picture(48).save("/tmp/qx_ico_source.png")
subprocess.run([CONVERT, "/tmp/qx_ico_source.png", "-define", "icon:auto-resize=48,24",
                OUT + "magick.ico"], check=True)
reference("magick")
# 32-bit images whose alpha is 0 everywhere (16 and 32 across) and a 24-bit one: icons that
# stand for their transparency by a magenta key colour.
halves(32, "RGBA", (220, 20, 20), 0).save(
    OUT + "pillow_keyed.ico", sizes=[(16, 16), (24, 24), (32, 32)], bitmap_format="bmp",
    append_images=[halves(16, "RGBA", (220, 20, 20), 0), halves(24, "RGB", (20, 160, 40))])
