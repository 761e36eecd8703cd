#!/usr/bin/env python3
"""Check that two renders of the same MIDI file play the same notes at the
same level before their costs are compared: a player that drops voices, plays
other takes or plays them at another gain does less work, and its time says
nothing about its voices.

usage: compare_renders.py A.wav B.wav MIDI [TOLERANCE_DB]
  Compares the level of every quarter second (where either render is within
  40 dB of its loudest quarter) and the energy at the fundamental of every
  key the MIDI file strikes, over a second from just after the key's first
  strike. Prints one summary line; exit status 0 when everything lies within
  the tolerance (1.5 dB by default), 1 when not, 2 when a file cannot be read."""
import math, struct, sys


def read_wav(path):
    """(rate, mono samples as floats): PCM 16/24/32-bit or 32-bit float, channels averaged."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(path + ": not a WAV file")
    pos, fmt, body = 12, None, None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        chunk = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack("<HHIIHH", chunk[:16])
            if fmt[0] == 0xFFFE and len(chunk) >= 26:   # extensible: the sub-format's first two bytes
                fmt = (struct.unpack("<H", chunk[24:26])[0],) + fmt[1:]
        elif tag == b"data":
            body = chunk
        pos += 8 + size + (size & 1)
    if fmt is None or body is None:
        raise ValueError(path + ": no format or data chunk")
    kind, channels, rate, _, _, bits = fmt
    width = bits // 8
    count = len(body) // (width * channels)
    if kind == 3 and bits == 32:
        values = struct.unpack("<%df" % (count * channels), body[:count * channels * 4])
    elif kind == 1 and bits == 16:
        values = [v / 32768.0 for v in struct.unpack("<%dh" % (count * channels), body[:count * channels * 2])]
    elif kind == 1 and bits == 32:
        values = [v / 2147483648.0 for v in struct.unpack("<%di" % (count * channels), body[:count * channels * 4])]
    elif kind == 1 and bits == 24:
        values = [int.from_bytes(body[i:i + 3], "little", signed=True) / 8388608.0
                  for i in range(0, count * channels * 3, 3)]
    else:
        raise ValueError("%s: unsupported format %d, %d bits" % (path, kind, bits))
    if channels == 1:
        return rate, list(values)
    return rate, [sum(values[i:i + channels]) / channels for i in range(0, len(values), channels)]


def first_strikes(path):
    """{key: seconds of its first note-on} of a format-0 or 1 MIDI file with one tempo."""
    with open(path, "rb") as f:
        data = f.read()
    division = struct.unpack(">H", data[12:14])[0]
    tempo, pos, strikes = 500000, 14, {}
    while pos + 8 <= len(data):
        size = struct.unpack(">I", data[pos + 4:pos + 8])[0]
        track, pos = data[pos + 8:pos + 8 + size], pos + 8 + size
        i, tick, status = 0, 0, 0
        while i < len(track):
            delta = 0
            while True:
                b = track[i]; i += 1
                delta = (delta << 7) | (b & 0x7F)
                if b < 0x80:
                    break
            tick += delta
            if track[i] & 0x80:
                status = track[i]; i += 1
            if status == 0xFF:
                kind, length = track[i], track[i + 1]
                if kind == 0x51:
                    tempo = int.from_bytes(track[i + 2:i + 5], "big")
                i += 2 + length
            elif status in (0xF0, 0xF7):
                length = track[i]
                i += 1 + length
            else:
                n = 1 if status & 0xF0 in (0xC0, 0xD0) else 2
                args = track[i:i + n]; i += n
                if status & 0xF0 == 0x90 and args[1] > 0:
                    strikes.setdefault(args[0], tick * tempo / 1e6 / division)
    return strikes


def level_db(x, start, end):
    end = min(end, len(x))
    if end <= start:
        return -300.0
    s = sum(v * v for v in x[start:end])
    return 10.0 * math.log10(s / (end - start) + 1e-30)


def fundamental_db(x, rate, hz, start, seconds=1.0):
    """Energy at hz over a Hann-windowed stretch (Goertzel)."""
    n = min(int(seconds * rate), len(x) - start)
    if n <= 0:
        return -300.0
    coeff = 2.0 * math.cos(2.0 * math.pi * hz / rate)
    s1 = s2 = 0.0
    for i in range(n):
        w = 0.5 - 0.5 * math.cos(2.0 * math.pi * i / n)
        s0 = x[start + i] * w + coeff * s1 - s2
        s2, s1 = s1, s0
    power = s1 * s1 + s2 * s2 - coeff * s1 * s2
    return 10.0 * math.log10(power / (n * n) + 1e-30)


def main(a_path, b_path, midi_path, tolerance=1.5):
    try:
        rate_a, a = read_wav(a_path)
        rate_b, b = read_wav(b_path)
        strikes = first_strikes(midi_path)
    except (OSError, ValueError, IndexError, struct.error) as e:
        print("cannot compare:", e)
        return 2
    if rate_a != rate_b:
        print("the renders' rates differ: %d and %d Hz" % (rate_a, rate_b))
        return 1
    rate = rate_a
    quarter = rate // 4
    length = min(len(a), len(b))
    levels = [(level_db(a, i, i + quarter), level_db(b, i, i + quarter)) for i in range(0, length - quarter + 1, quarter)]
    loudest = max(max(p, q) for p, q in levels) if levels else -300.0
    heard = [(p, q) for p, q in levels if max(p, q) > loudest - 40.0]
    worst_level = max((abs(p - q) for p, q in heard), default=0.0)

    keys, worst_key, offending = 0, 0.0, []
    for key, seconds in sorted(strikes.items()):
        hz = 440.0 * 2.0 ** ((key - 69) / 12.0)
        start = int((seconds + 0.1) * rate)
        p, q = fundamental_db(a, rate, hz, start), fundamental_db(b, rate, hz, start)
        if max(p, q) < loudest - 70.0:
            continue
        keys += 1
        worst_key = max(worst_key, abs(p - q))
        if abs(p - q) > tolerance:
            offending.append("key %d %+.1f dB" % (key, p - q))

    same = worst_level <= tolerance and not offending and keys > 0 and len(heard) > 0
    print("%s: %d quarter seconds within %.2f dB, %d keys within %.2f dB (loudest quarter %.1f dBFS)%s"
          % ("same" if same else "DIFFERENT", len(heard), worst_level, keys, worst_key, loudest,
             "; " + ", ".join(offending[:6]) if offending else ""))
    return 0 if same else 1


if __name__ == "__main__":
    if len(sys.argv) < 4:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4]) if len(sys.argv) > 4 else 1.5))
