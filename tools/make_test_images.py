#!/usr/bin/env python3
"""Writes the small image files the image tests read (tests/data/images/).

Every picture is drawn from the same deterministic pattern (a colour gradient with a few
blocks), so a rendered page can be compared with its source. Needs Pillow with libtiff
(python3-pil). Usage: make_test_images.py [OUTPUT_DIR]
"""
import os
import sys

from PIL import Image, ImageDraw

WIDTH, HEIGHT = 32, 24


def pattern(width=WIDTH, height=HEIGHT, shift=0):
    """A smooth RGB gradient with two solid blocks: JPEG keeps it close, edges show turns."""
    image = Image.new("RGB", (width, height))
    pixels = image.load()
    for y in range(height):
        for x in range(width):
            pixels[x, y] = ((x * 255 // (width - 1) + shift) % 256, y * 255 // (height - 1), (x + y) * 4 % 256)
    draw = ImageDraw.Draw(image)
    draw.rectangle([2, 2, width // 3, height // 3], fill=(250, 250, 250))
    draw.rectangle([width // 2, height // 2, width - 3, height - 3], fill=(10, 10, 10))
    return image


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tests", "data", "images")
    os.makedirs(out, exist_ok=True)

    def path(name):
        return os.path.join(out, name)

    rgb = pattern()
    gray = rgb.convert("L")
    # JPEG: baseline gray and RGB (with a resolution), progressive, CMYK (Adobe, inverted).
    gray.save(path("gray.jpg"), quality=95)
    rgb.save(path("rgb.jpg"), quality=95, dpi=(150, 150))
    rgb.save(path("progressive.jpg"), quality=95, progressive=True)
    rgb.convert("CMYK").save(path("cmyk.jpg"), quality=95)
    # PNG: 8-bit gray, 16-bit gray, a 16-colour palette, RGBA, a palette with a transparent entry.
    gray.save(path("gray.png"), dpi=(254, 254))
    gray.convert("I").point(lambda v: v * 257).save(path("gray16.png"))
    rgb.quantize(16).save(path("palette.png"), bits=4)
    rgba = rgb.copy()
    rgba.putalpha(Image.linear_gradient("L").resize((WIDTH, HEIGHT)))
    rgba.save(path("alpha.png"))
    quantized = rgb.quantize(8)
    quantized.save(path("palette_alpha.png"), transparency=0)
    # TIFF: three pages of different sizes, and a bilevel page coded CCITT group 4.
    pages = [pattern(), pattern(24, 16, 80), pattern(16, 12, 160).convert("L")]
    pages[0].save(path("pages.tif"), save_all=True, append_images=pages[1:], compression="tiff_deflate", dpi=(96, 96))
    gray.point(lambda v: 255 if v > 110 else 0).convert("1").save(path("g4.tif"), compression="group4")
    # BMP: 1, 8, 24 and 32 bits a pixel.
    gray.point(lambda v: 255 if v > 110 else 0).convert("1").save(path("bits1.bmp"))
    rgb.quantize(64).save(path("bits8.bmp"))
    rgb.save(path("bits24.bmp"), dpi=(72, 72))
    # Opaque: a 32-bit BMP's fourth byte is alpha to some readers and padding to others.
    rgb.convert("RGBA").save(path("bits32.bmp"))


if __name__ == "__main__":
    main()
