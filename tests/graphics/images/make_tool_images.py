#!/usr/bin/python3
"""Writes pictures the way real tools write them (with Pillow and
ImageMagick), for the image decoder tests.

  make_tool_images.py DIR          writes the fixtures into DIR
  make_tool_images.py decode FILE  prints FILE's palette indices as hex,
                                   decoded by Pillow (a standard decoder)
"""
import subprocess
import sys
from PIL import Image

MAGICK = "/usr/bin/convert"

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

    # ImageMagick's ordinary output. Its GIF files carry a graphic control
    # extension and a table only as large as the colours need; it may move
    # colours a little, so what they hold is what Pillow reads from them.
    rgb.save(f"{out}/tool.ppm")
    pal.convert("RGB").save(f"{out}/tool_pal.ppm")
    magick = [
        ("magick.gif", "tool_pal.ppm", []),
        ("magick_interlaced.gif", "tool_pal.ppm", ["-interlace", "GIF"]),
        ("magick_transparent.gif", "tool_pal.ppm", ["-transparent", "rgb(0,85,170)"]),
        ("magick_four.gif", "tool_pal.ppm", ["-colors", "4"]),
        ("magick.psd", "tool.ppm", ["-depth", "8", "-compress", "RLE"]),  # a 0x80 after every row
    ]
    for name, source, options in magick:
        subprocess.run([MAGICK, f"{out}/{source}", *options, f"{out}/{name}"], check=True)
        if name.endswith(".gif"):
            with open(f"{out}/{name}.rgb", "wb") as f:
                f.write(Image.open(f"{out}/{name}").convert("RGB").tobytes())


def decode(path):
    im = Image.open(path)
    print(bytes(im.getdata()).hex())


if __name__ == "__main__":
    if sys.argv[1] == "decode":
        decode(sys.argv[2])
    else:
        write(sys.argv[1])
