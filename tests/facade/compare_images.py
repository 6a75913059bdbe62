#!/usr/bin/env python3
"""Compares pairs of images for the image tests, one request a line of the list file:

    render RENDERED SOURCE PAGE   mean absolute difference (0..255) of the RGB pixels, the
                                  source (TIFF directory PAGE, 1-based) laid on white
    equal SAVED SOURCE PAGE       0 when the pixels are equal, else the number that differ
    negative SAVED SOURCE PAGE    as equal, against the source's negative

Prints one number a line, in the order of the requests. Needs Pillow (/usr/bin/python3).
"""
import sys

from PIL import Image, ImageChops, ImageOps


def load(path, page):
    image = Image.open(path)
    if page > 1:
        image.seek(page - 1)
    image.load()
    return image


def on_white(image):
    if image.mode in ("I", "I;16", "I;16B"):
        image = image.convert("I").point(lambda v: v / 257).convert("L")
    rgba = image.convert("RGBA")
    white = Image.new("RGBA", rgba.size, (255, 255, 255, 255))
    return Image.alpha_composite(white, rgba).convert("RGB")


def pixels(image):
    """Exact values: 16-bit gray stays 16-bit; everything else as RGBA."""
    if image.mode in ("I", "I;16", "I;16B"):
        return list(image.convert("I").getdata())
    return list(image.convert("RGBA").getdata())


def main():
    with open(sys.argv[1]) as requests:
        for line in requests:
            if not line.strip():
                continue
            kind, first, second, page = line.split("\t")
            a, b = load(first, 1), load(second, int(page))
            if a.size != b.size:
                print(-1)
            elif kind == "render":
                diff = ImageChops.difference(on_white(a), on_white(b))
                values = [v for pixel in diff.getdata() for v in pixel]
                print(sum(values) / len(values))
            else:
                if kind == "negative":
                    b = ImageOps.invert(b.convert("RGB"))
                print(sum(1 for x, y in zip(pixels(a), pixels(b)) if x != y))


if __name__ == "__main__":
    main()
