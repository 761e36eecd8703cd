#!/usr/bin/env python3
"""Export the generated library's takes (packed .kvp records, layout in
src/engine/KVPackedFormat.h) to plain WAV files and write SFZ files that map
the same takes to the keys the product plays them on.

usage: export_sfz.py INSTRUMENT_DIR OUT_DIR
Writes OUT_DIR/samples/*.wav and OUT_DIR/guitar.sfz: keys 40..76 on the sustain
takes of the string the product's keyboard play mode puts them on, held in
memory (the takes ring for seconds: a player streaming them from disk drops
voices) and played at the level the product plays them with its racks off."""
import math, os, struct, sys, wave, xml.etree.ElementTree as ET

TABLE = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"

def decode(text):
    """A database configuration file: "<len>." and JUCE's MemoryBlock base64 (6 bits a character, LSB first).
    Bit by bit into bytes: one big integer of the whole text would take minutes for a large library."""
    n, _, body = text.partition('.')
    index = {ch: i for i, ch in enumerate(TABLE)}
    out, acc, bits = bytearray(), 0, 0
    for ch in body:
        acc |= index[ch] << bits
        bits += 6
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits > 0:
        out.append(acc & 0xFF)
    return bytes(out[:int(n)])

MARKER, TAG, HEADER = b"KORVANE-PACKED-WAV", b"KVRC", 32
OPEN = [40, 45, 50, 55, 59, 64]

def choose_string(key, p=0):
    # KNGNotePlacer::chooseString with capo logic on (the default), hand position p = 0:
    # the highest string whose open note is <= key. Checked against the product's voice
    # starts (gdb on KVVoice::prepare) for the sustained-notes MIDI; the strum MIDI moves
    # the product's hand position, so some keys go to a neighbouring string there.
    for s in range(5, -1, -1):
        if key >= p + OPEN[s]:
            return s
    return -1

def read_record(path, offset, cue_offset):
    with open(path, "rb") as f:
        f.seek(offset)
        h = f.read(HEADER)
        assert h[:18] == MARKER and h[28:32] == TAG, (path, offset)
        ch, bps = h[18], h[19]
        frames = struct.unpack("<Q", h[20:28])[0]
        f.seek(offset + HEADER + cue_offset * ch * bps)
        data = f.read((frames - cue_offset) * ch * bps)
    return ch, bps, frames - cue_offset, data

# The product's level for a take with the racks off, besides the take's own
# gain: its direct level (-10 dB under what the amplifier rack is fed). The
# peer plays a region some 6.3 dB under the product's level for the same
# sample, gain and velocity at their default volumes (measured with
# compare_renders.py on the sustained workloads); that is made up here, so
# that both sides play the same level.
PRODUCT_DIRECT_DB = 20.0 * math.log10(0.316)
PEER_MAKE_UP_DB = 6.3

def region_volume_db(take_gain):
    return 20.0 * math.log10(take_gain) + PRODUCT_DIRECT_DB + PEER_MAKE_UP_DB

def main(inst_dir, out_dir, db="KGRTFg"):
    os.makedirs(os.path.join(out_dir, "samples"), exist_ok=True)
    root = ET.fromstring(decode(open(os.path.join(inst_dir, db + "_DBConfig.cf")).read().strip()))
    groups = {g.get("Name"): int(g.get("GroupID")) for g in root.iter("Group")}
    samples = list(root.iter("Sample"))
    written = {}
    regions = []
    takes_in_cycle = {}
    for s in samples:
        takes_in_cycle[s.get("CycleGroupID"), s.get("GroupName")] = max(
            takes_in_cycle.get((s.get("CycleGroupID"), s.get("GroupName")), 0), int(s.get("Cycle")))
    for s in samples:
        gid = groups[s.get("GroupName")]
        if not 79 <= gid <= 84:          # sustain groups only: what the workloads play
            continue
        string = 84 - gid
        key = int(s.get("RootNote"))
        if key > 76 or choose_string(key) != string:   # the product plays this key on another string
            continue
        fname, off = s.get("CompactFileName"), int(s.get("Offset"))
        wav = "%s_%s_%d.wav" % (db, os.path.splitext(fname)[0][-8:], off)
        if wav not in written:
            ch, bps, frames, data = read_record(os.path.join(inst_dir, fname), off, int(s.get("CueOffset")))
            with wave.open(os.path.join(out_dir, "samples", wav), "wb") as w:
                w.setnchannels(ch); w.setsampwidth(bps); w.setframerate(44100); w.writeframes(data)
            written[wav] = frames
        seq = takes_in_cycle[s.get("CycleGroupID"), s.get("GroupName")]
        r = dict(sample="samples/" + wav, key=key, pitch_keycenter=key, lovel=s.get("VelBottom"),
                 hivel=s.get("VelTop"), tune=s.get("Tune"), seq_length=seq, seq_position=s.get("Cycle"),
                 volume="%.2f" % region_volume_db(float(s.get("Gain", "1"))))
        if s.get("UseLoop") != "0":
            # the product wraps at LoopEndPos (exclusive); SFZ loop_end is inclusive
            r.update(loop_mode="loop_continuous", loop_start=s.get("LoopStartPos"),
                     loop_end=int(s.get("LoopEndPos")) - 1)
        regions.append((string, r))

    # Envelope: the configurator's defaults for sustain groups (attack 1 ms,
    # decay 500 ms, sustain 0 dB, release 50 ms), start time 35 ms at 48 kHz
    # engine rate = 1680 take frames, loop-end crossfade 441 frames = 10 ms.
    # Velocity: the product's level follows the velocity's ratio (20 log10), a
    # straight line through full velocity.
    head = ("<control> hint_ram_based=1\n<global> ampeg_attack=0.001 ampeg_decay=0.5 ampeg_sustain=100 ampeg_release=0.05 "
            "offset=1680 loop_crossfade=0.01 amp_velcurve_1=%.6f amp_velcurve_127=1\n" % (1.0 / 127.0))
    with open(os.path.join(out_dir, "guitar.sfz"), "w") as f:
        f.write(head)
        for string in range(6):
            f.write("<group>\n")
            for st, r in regions:
                if st == string:
                    f.write("<region> " + " ".join("%s=%s" % kv for kv in r.items()) + "\n")
    print("takes written:", len(written), "frames total:", sum(written.values()), "regions:", len(regions))

if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
