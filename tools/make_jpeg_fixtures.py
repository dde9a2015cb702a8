#!/usr/bin/python3
"""Makes the JPEG test files in tests/fixtures/jpeg/ with Pillow (Debian's python3-pil).

- photo_420.jpg: a 48 x 32 cut of examples/photo.png, 4:2:0 at quality 85, with EXIF tags
  (Make, Model, DateTime, an EXIF IFD with DateTimeOriginal) written by Pillow; photo_420.rgb
  holds Pillow's decoded pixels (R, G, B, top row first).
- cmyk.jpg: a 16 x 8 CMYK picture.

Run once from the repository root: /usr/bin/python3 tools/make_jpeg_fixtures.py
"""

from PIL import Image

OUT = "tests/fixtures/jpeg/"

photo = Image.open("examples/photo.png").convert("RGB").crop((120, 100, 168, 132))
exif = Image.Exif()
exif[271] = "FixtureCam"
exif[272] = "Model 7"
exif[306] = "2021:02:03 04:05:06"
exif[0x8769] = {36867: "2020:01:02 03:04:05"}
photo.save(OUT + "photo_420.jpg", quality=85, subsampling=2, exif=exif.tobytes())
with open(OUT + "photo_420.rgb", "wb") as f:
    f.write(Image.open(OUT + "photo_420.jpg").convert("RGB").tobytes())

Image.new("CMYK", (16, 8), (10, 200, 30, 40)).save(OUT + "cmyk.jpg", quality=90)
