#!/usr/bin/python3
"""Makes the inputs of examples/pictures.qx.

- examples/document.pdf: two pages of 240 x 160 pt drawn through cairo's PDF surface
  (python3-cairo): a title band, a circle and a line of text; the second page in other colours.
- examples/pictures.ico: a square badge at 16, 32 and 64 pixels through Pillow's ICO writer.

Run once from the repository root (Debian's python3 with python3-cairo and python3-pil):

    /usr/bin/python3 tools/make_example_pictures.py

The outputs are committed; running again gives the same pages and pixels.
"""

import math

import cairo
from PIL import Image, ImageDraw

surface = cairo.PDFSurface("examples/document.pdf", 240, 160)
# A fixed creation date keeps the file the same from run to run.
surface.set_metadata(cairo.PDFMetadata.CREATE_DATE, "2024-01-01T00:00:00")
surface.set_metadata(cairo.PDFMetadata.TITLE, "Two pages")
pen = cairo.Context(surface)
for band, disc in (((0.15, 0.35, 0.75), (0.95, 0.6, 0.1)), ((0.2, 0.6, 0.3), (0.8, 0.1, 0.3))):
    pen.set_source_rgb(*band)
    pen.rectangle(0, 0, 240, 40)
    pen.fill()
    pen.set_source_rgb(*disc)
    pen.arc(180, 100, 40, 0, 2 * math.pi)
    pen.fill()
    pen.set_source_rgb(0, 0, 0)
    pen.select_font_face("DejaVu Sans")
    pen.set_font_size(14)
    pen.move_to(16, 100)
    pen.show_text("A PDF page")
    pen.show_page()
surface.finish()

badge = Image.new("RGBA", (64, 64), (0, 0, 0, 0))
draw = ImageDraw.Draw(badge)
draw.rounded_rectangle((4, 4, 59, 59), radius=12, fill=(200, 40, 60, 255))
draw.rectangle((24, 16, 39, 47), fill=(255, 255, 255, 255))
badge.save("examples/pictures.ico", sizes=[(16, 16), (32, 32), (64, 64)])
