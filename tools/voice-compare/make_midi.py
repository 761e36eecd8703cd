#!/usr/bin/env python3
"""Write the MIDI files of the voice-speed comparison (format 0, 480 ticks per
quarter at 120 bpm, so one tick is 1/960 s).

usage: make_midi.py OUT_DIR
  sustain32.mid, sustain64.mid, sustain128.mid: that many notes struck
      together every 2 s for 20 s, each let go just before the next strike (a
      held take rings out in a few seconds, so a note held for 20 s would be a
      silent voice for most of it); keys 40..76 in turn, a key struck again on
      the next channel, so every note is a voice of its own;
  strum.mid: an E major chord on six strings as 16th-note strums at 140 bpm for
      60 s, 8 ms between strings, each chord let go just before the next;
  silence20.mid, silence60.mid: one silent event at the end, for start-up."""
import os, struct, sys

TICKS_PER_SECOND = 960

def varlen(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))

def write(path, events):
    """events: (seconds, status bytes) in any order."""
    events = sorted(events, key=lambda e: (e[0], e[1][0] & 0xF0 == 0x90))
    track, now = bytearray(), 0
    track += varlen(0) + b"\xff\x51\x03" + (500000).to_bytes(3, "big")   # 120 bpm
    for seconds, data in events:
        tick = int(round(seconds * TICKS_PER_SECOND))
        track += varlen(tick - now) + data
        now = tick
    track += varlen(0) + b"\xff\x2f\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480))
        f.write(b"MTrk" + struct.pack(">I", len(track)) + track)

def sustain(count, seconds=20.0, every=2.0):
    events = []
    for k in range(int(round(seconds / every))):
        t = k * every
        for i in range(count):
            key, channel = 40 + i % 37, (i // 37) % 16
            events.append((t, bytes([0x90 | channel, key, 100])))
            events.append((t + every - 0.002, bytes([0x80 | channel, key, 0])))
    return events

def strum(seconds=60.0, bpm=140.0):
    chord = [40, 47, 52, 56, 59, 64]
    step = 60.0 / bpm / 4.0
    events, t, down = [], 0.0, True
    while t + step <= seconds:
        order = chord if down else list(reversed(chord))
        for k, key in enumerate(order):
            events.append((t + 0.008 * k, bytes([0x90, key, 100])))
            events.append((t + step - 0.002, bytes([0x80, key, 0])))
        t += step
        down = not down
    return events

def silence(seconds):
    return [(seconds, bytes([0xB0, 0x7B, 0]))]   # all notes off: nothing sounds

def main(out):
    os.makedirs(out, exist_ok=True)
    for n in (32, 64, 128):
        write(os.path.join(out, "sustain%d.mid" % n), sustain(n))
    write(os.path.join(out, "strum.mid"), strum())
    write(os.path.join(out, "silence20.mid"), silence(20.0))
    write(os.path.join(out, "silence60.mid"), silence(60.0))

if __name__ == "__main__":
    main(sys.argv[1])
