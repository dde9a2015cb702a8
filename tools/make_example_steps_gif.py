#!/usr/bin/python3
"""Makes examples/steps.gif, the animation examples/gif_animation.qx steps through: three
24 x 16 frames, red, green and blue, each with a white square one place further right, shown
for 100, 200 and 300 ms, looping.

Run once from the repository root (Debian's python3 with python3-pil):

    /usr/bin/python3 tools/make_example_steps_gif.py

The output is committed; running again gives the same pixels.
"""

from PIL import Image, ImageDraw

frames = []
for k, colour in enumerate([(255, 0, 0), (0, 160, 0), (0, 0, 255)]):
    frame = Image.new("RGB", (24, 16), colour)
    ImageDraw.Draw(frame).rectangle((2 + 7 * k, 5, 7 + 7 * k, 10), fill=(255, 255, 255))
    frames.append(frame.convert("P", palette=Image.ADAPTIVE, colors=4))
frames[0].save("examples/steps.gif", save_all=True, append_images=frames[1:],
               duration=[100, 200, 300], loop=0, optimize=False, disposal=1)
