"""The colours of the terminal window as the X server shows it: the hue of the text, row band by
row band, from a screenshot."""

import colorsys
import re
import subprocess

HUES = [(0, "red"), (60, "yellow"), (120, "green"), (180, "cyan"), (240, "blue"),
        (300, "magenta"), (360, "red")]
PPM_HEADER = re.compile(rb"P6\s+(\d+)\s+(\d+)\s+255\s")
MIN_PIXELS = 4  # fewer saturated pixels in a pixel row are an edge or the cursor


def _hue_name(red, green, blue):
    if max(red, green, blue) - min(red, green, blue) < 80:
        return None
    hue, saturation, value = colorsys.rgb_to_hsv(red / 255, green / 255, blue / 255)
    if saturation < 0.35 or value < 0.3:
        return None
    degrees = hue * 360
    return min(HUES, key=lambda h: abs(h[0] - degrees))[1]


def screenshot(display, window):
    """(width, height, rows of (r, g, b)) of the window."""
    ppm = subprocess.run(["import", "-display", display, "-window", window, "-depth", "8", "ppm:-"],
                         capture_output=True, check=True, timeout=30).stdout
    header = PPM_HEADER.match(ppm)
    width, height = int(header.group(1)), int(header.group(2))
    pixels = ppm[header.end():]
    rows = []
    for y in range(height):
        line = pixels[y * width * 3:(y + 1) * width * 3]
        rows.append([tuple(line[x * 3:x * 3 + 3]) for x in range(width)])
    return width, height, rows


def text_hues(display, window):
    """The hues of the coloured text from top to bottom, each run of pixel rows of one hue once."""
    _, _, rows = screenshot(display, window)
    bands = []
    for row in rows:
        counts = {}
        for pixel in row:
            name = _hue_name(*pixel)
            if name:
                counts[name] = counts.get(name, 0) + 1
        if not counts:
            continue
        name, count = max(counts.items(), key=lambda item: item[1])
        if count >= MIN_PIXELS and (not bands or bands[-1] != name):
            bands.append(name)
    return bands
