#!/usr/bin/python3
"""Makes the inputs of examples/icons_tiff_webp.qx from examples/photo.png.

- examples/pages.tif: three LZW pages at 96 dpi (the photo at 120 x 90 in colour, the same
  in grey, and a 1-bit drawing of 80 x 60), with an artist and a description tag.
- examples/photo.webp: the photo at 120 x 90 with a transparent frame of 8 pixels, lossless.
- examples/icon.ico: a round badge with a transparent corner at 16, 32 and 48 pixels.

Run once from the repository root (Debian's python3 with python3-pil):

    /usr/bin/python3 tools/make_example_icons_tiff_webp.py

The outputs are committed; running again gives the same pixels.
"""

from PIL import Image, ImageDraw

photo = Image.open("examples/photo.png").convert("RGB").resize((120, 90), Image.LANCZOS)

drawing = Image.new("1", (80, 60), 1)
pen = ImageDraw.Draw(drawing)
pen.rectangle((4, 4, 75, 55), outline=0)
pen.line((4, 4, 75, 55), fill=0)
photo.save("examples/pages.tif", save_all=True, compression="tiff_lzw", dpi=(96, 96),
           append_images=[photo.convert("L"), drawing],
           tiffinfo={315: "A. Photographer", 270: "Three pages"})

framed = photo.convert("RGBA")
for x in range(120):
    for y in range(90):
        if x < 8 or y < 8 or x >= 112 or y >= 82:
            framed.putpixel((x, y), (0, 0, 0, 0))
framed.save("examples/photo.webp", lossless=True)

badge = Image.new("RGBA", (48, 48), (0, 0, 0, 0))
pen = ImageDraw.Draw(badge)
pen.ellipse((2, 2, 45, 45), fill=(30, 90, 200, 255), outline=(255, 255, 255, 255), width=3)
pen.rectangle((18, 14, 29, 33), fill=(250, 200, 40, 255))
badge.save("examples/icon.ico", sizes=[(16, 16), (32, 32), (48, 48)])
