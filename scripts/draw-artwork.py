#!/usr/bin/python3
"""Draw the Vantrel logo and the Tamrin Mirovel application icons.

Everything is drawn from geometry and the DejaVu fonts, so rerunning the
script reproduces the same files.  Needs python3-pil and fonts-dejavu-core.
"""
import struct
import zlib
from pathlib import Path

from PIL import Image, ImageChops, ImageDraw, ImageFont, features

ROOT = Path(__file__).resolve().parent.parent
RES = ROOT / "resources"
FONTS = Path("/usr/share/fonts/truetype/dejavu")
SS = 4  # supersampling factor; downscaling gives the anti-aliased edges

AMBER_HI, AMBER_LO = (255, 184, 64), (214, 118, 18)
AMBER_DK_HI, AMBER_DK_LO = (178, 100, 18), (118, 60, 8)
SILVER_HI, SILVER_LO = (248, 249, 250), (160, 165, 172)


def gradient(size, top, bottom):
    """Vertical RGBA gradient, used to fill shapes through a mask."""
    w, h = size
    col = Image.new("RGBA", (1, h))
    for y in range(h):
        t = y / max(h - 1, 1)
        col.putpixel((0, y), tuple(round(a + (b - a) * t) for a, b in zip(top, bottom)) + (255,))
    return col.resize((w, h))


def fill(canvas, mask, top, bottom, box=None):
    """Paint a gradient through a mask; the gradient spans `box` (x0, y0, x1, y1)."""
    x0, y0, x1, y1 = box or mask.getbbox()
    grad = Image.new("RGBA", canvas.size, (0, 0, 0, 0))
    grad.paste(gradient((x1 - x0, y1 - y0), top, bottom), (x0, y0))
    canvas.alpha_composite(Image.composite(grad, Image.new("RGBA", canvas.size), mask))


def draw_emblem(canvas, cx, cy, r):
    """Circular badge: brushed-silver rim, dark face, faceted amber V."""
    def disc(rad):
        m = Image.new("L", canvas.size, 0)
        ImageDraw.Draw(m).ellipse((cx - rad, cy - rad, cx + rad, cy + rad), fill=255)
        return m

    def poly(points):
        m = Image.new("L", canvas.size, 0)
        ImageDraw.Draw(m).polygon([(cx + x * r, cy + y * r) for x, y in points], fill=255)
        return m

    box = (cx - r, cy - r, cx + r, cy + r)
    fill(canvas, disc(r), SILVER_HI, SILVER_LO, box)
    fill(canvas, disc(r * 0.88), (18, 18, 19), (40, 40, 42), box)  # face darker than the panel
    fill(canvas, ImageChops.subtract(disc(r * 0.80), disc(r * 0.77)), (90, 90, 94), (60, 60, 64), box)
    # Two arms shaded differently read as a lit, bevelled V.
    top, bot, inner, half = -0.40, 0.62, 0.16, 0.58
    left = [(-half, top), (-half + 0.30, top), (0, inner), (0, bot)]
    right = [(-x, y) for x, y in left]
    vbox = (int(cx - half * r), int(cy + top * r), int(cx + half * r), int(cy + bot * r))
    fill(canvas, poly(left), AMBER_HI, AMBER_LO, vbox)
    fill(canvas, poly(right), AMBER_DK_HI, AMBER_DK_LO, vbox)


def spaced_text(canvas, xy, text, font, tracking, top, bottom):
    """Draw capitals with extra letter spacing and a vertical gradient; returns the width."""
    mask = Image.new("L", canvas.size, 0)
    d = ImageDraw.Draw(mask)
    x, y = xy
    for i, ch in enumerate(text):
        d.text((x, y), ch, font=font, fill=255, anchor="ls")  # baseline anchored
        x += font.getlength(ch) + (tracking if i < len(text) - 1 else 0)
    cap = font.getbbox("H", anchor="ls")[1]
    fill(canvas, mask, top, bottom, (xy[0], y + cap, int(x) + 1, y))
    return x - xy[0]


def text_width(text, font, tracking):
    return sum(font.getlength(c) for c in text) + tracking * (len(text) - 1)


def draw_logo(scale=1, w=714, h=198):
    """The logo at `scale` times its 1x size: the same geometry, drawn with more pixels."""
    s = SS * scale
    img = Image.new("RGBA", (w * s, h * s), (0, 0, 0, 0))
    r = 88 * s
    draw_emblem(img, 99 * s, 99 * s, r)

    # The wordmark is sized and tracked to fill the space right of the badge.
    x0, x1 = 214 * s, 706 * s
    bold = ImageFont.truetype(str(FONTS / "DejaVuSans-Bold.ttf"), 100 * s)
    track = 0.16 * bold.size
    bold = ImageFont.truetype(str(FONTS / "DejaVuSans-Bold.ttf"),
                              round(bold.size * (x1 - x0) / text_width("VANTREL", bold, track)))
    track = 0.16 * bold.size
    base = 112 * s
    spaced_text(img, (x0, base), "VANTREL", bold, track, SILVER_HI, SILVER_LO)

    # Amber rule runs into the tagline at its mid-height, right-aligned under the wordmark.
    tag = ImageFont.truetype(str(FONTS / "DejaVuSans-Bold.ttf"), 19 * s)
    tag_text = "AMPLIFICATION"
    tag_track = ((x1 - x0) * 0.64 - text_width(tag_text, tag, 0)) / (len(tag_text) - 1)
    tag_x = x1 - text_width(tag_text, tag, tag_track)
    tag_base = base + 46 * s
    line_y = tag_base + tag.getbbox("H", anchor="ls")[1] // 2 - s
    ImageDraw.Draw(img).rectangle((x0 + 4 * s, line_y, tag_x - 18 * s, line_y + 3 * s - 1),
                                  fill=AMBER_LO + (255,))
    spaced_text(img, (int(tag_x), tag_base), tag_text, tag, tag_track, AMBER_HI, AMBER_LO)

    return img.resize((w * scale, h * scale), Image.LANCZOS)


def draw_icon(size=2048):
    """Emblem on a rounded dark tile so it reads on light and dark desktops."""
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    pad = size // 32
    ImageDraw.Draw(img).rounded_rectangle((pad, pad, size - pad, size - pad), radius=size // 5,
                                          fill=(42, 42, 42, 255))
    draw_emblem(img, size // 2, size // 2, int(size * 0.40))
    return img


def png_chunks(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, chunks = 8, {}
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        assert zlib.crc32(kind + body) == struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0]
        chunks.setdefault(kind.decode(), body)
        pos += 12 + length
    return chunks


def save_logo(img, path, size):
    # Both quantizers keep alpha, so soft edges become partial tRNS entries;
    # libimagequant also dithers the gradients instead of banding them.
    method = Image.LIBIMAGEQUANT if features.check("libimagequant") else Image.FASTOCTREE
    pal = img.quantize(colors=256, method=method, dither=Image.FLOYDSTEINBERG)
    # Fully transparent entries get black, so filtering scalers cannot bleed a stray hue.
    rgba = pal.getpalette("RGBA")
    for i in range(3, len(rgba), 4):
        if rgba[i] == 0:
            rgba[i - 3:i] = [0, 0, 0]
    pal.putpalette(rgba, "RGBA")
    pal.save(path, optimize=True)
    data = path.read_bytes()
    chunks = png_chunks(data)
    w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", chunks["IHDR"])
    assert (w, h, depth, ctype, interlace) == (*size, 8, 3, 0), (w, h, depth, ctype, interlace)
    trns = chunks.get("tRNS", b"")
    assert 0 in trns and any(0 < a < 255 for a in trns), "need clear and soft-edge alpha entries"
    print(f"{path.relative_to(ROOT)}: {w}x{h}, colour type {ctype}, depth {depth}, "
          f"tRNS {len(chunks['tRNS'])} entries, interlace {interlace}, {len(data)} bytes")


def main():
    RES.mkdir(exist_ok=True)
    # The panel draws the 1x picture up to 1.5x and the 2x one above that, always
    # at or below its own size, so that a scaled desktop gets edges as sharp as 1x.
    save_logo(draw_logo(), RES / "vantrelLogo.png", (714, 198))
    save_logo(draw_logo(2), RES / "vantrelLogo@2x.png", (1428, 396))

    master = draw_icon()
    master.resize((512, 512), Image.LANCZOS).save(RES / "icon-512.png", optimize=True)
    for n in (16, 22, 24, 32, 48, 64, 128, 256, 512):
        out = RES / "icons" / "hicolor" / f"{n}x{n}" / "apps" / "tamrin-mirovel.png"
        out.parent.mkdir(parents=True, exist_ok=True)
        master.resize((n, n), Image.LANCZOS).save(out, optimize=True)
    print("icons written to", (RES / "icons").relative_to(ROOT))


if __name__ == "__main__":
    main()
