#!/usr/bin/python3
"""Writes pictures the way real tools write them (with Pillow), for the
image decoder tests.

  make_tool_images.py DIR          writes the fixtures into DIR
  make_tool_images.py decode FILE  prints FILE's palette indices as hex,
                                   decoded by Pillow (a standard decoder)
"""
import sys
from PIL import Image

W, H = 9, 5


def rgb_picture():
    im = Image.new("RGB", (W, H))
    im.putdata([((x * 37 + y * 11) % 256, (x * 5 + y * 71) % 256, (x * y * 13 + 7) % 256)
                for y in range(H) for x in range(W)])
    return im


def palette_picture():
    im = Image.new("P", (W, H))
    im.putpalette(bytes((i * 3 + c * 85) % 256 for i in range(256) for c in range(3)))
    im.putdata([(x * 29 + y * 3) % 256 for y in range(H) for x in range(W)])
    return im


def write(out):
    rgb = rgb_picture()
    pal = palette_picture()
    rgb.save(f"{out}/tool.bmp")                                   # 24-bit, bottom-up
    rgb.save(f"{out}/tool_id.tga", id_section=b"written by Pillow")  # with an image ID field
    rgb.save(f"{out}/tool_rle.tga", compression="tga_rle", id_section=b"id")
    rgb.save(f"{out}/tool_odd.pcx")                               # 3 planes, odd width, padded lines
    pal.save(f"{out}/tool_pal.pcx")                               # 1 plane, palette at the end
    pal.save(f"{out}/tool_plain.gif", optimize=False)             # GIF87a, 256-colour table
    pal.save(f"{out}/tool_ext.gif", optimize=False, transparency=0)  # GIF89a with an extension
    with open(f"{out}/tool.rgb", "wb") as f:
        f.write(rgb.tobytes())
    with open(f"{out}/tool_pal.rgb", "wb") as f:
        f.write(pal.convert("RGB").tobytes())


def decode(path):
    im = Image.open(path)
    print(bytes(im.getdata()).hex())


if __name__ == "__main__":
    if sys.argv[1] == "decode":
        decode(sys.argv[2])
    else:
        write(sys.argv[1])
