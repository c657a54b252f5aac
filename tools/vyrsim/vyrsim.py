#!/usr/bin/python3
"""Kestrix Vyr instrument simulator on a pseudo-terminal.

The simulator opens a pseudo-terminal, publishes its slave side under a symlink
(for example /tmp/vyr/ttyUSB0) and answers the instrument's sentence protocol from
an in-memory instrument:

  memory type 0  the 510-byte configuration image (page 0)
  memory type 1  flash pages 201 to 399, 4096 bytes each, erased bytes read 0xFF;
                 a write at offset 0 erases the page first (see --erase-on)
  memory type 2  the flight ring: 256 blocks of 4096 bytes, with a flight list

Sentences are "$" BODY "*" HH CR LF, HH being the XOR of the body's bytes as two
upper-case hexadecimal digits. Commands answered:

  PKXFVID                          -> $PKXFVID,KESTRIX-<model padded to 13>,<firmware>,<serial>,<pilot>
                                      (characters 9 to 21 of field 1 hold the model)
  PKXFRMM,type,page,offset,length  -> $PKXFRMM,<upper-case hex of the bytes>
                                      for the flight ring (type 2) the length field is read as
                                      --flight-length says: "end" (default), the end position in
                                      the block: the bytes offset to length - 1; "count", a byte
                                      count: the bytes offset to offset + length - 1, cut at the
                                      block end
                                      a request out of range or malformed -> $PKXFRMM,  (empty field 1)
  PKXFWMM,type,page,offset,count,hex -> $PKXFWMM,OK   (the bytes are written)
                                      a write out of range or malformed  -> $PKXFWMM,ERR (nothing written)
                                      writable: type 0 page 0 and type 1 pages 201-399; the flight
                                      ring is read-only
  PKXFRST                          -> $PKXFRST,OK
  PKXFFLL                          -> $PKXFFLL,<count>,<hex of the 14-byte flight list entries>
  any other sentence name          -> $PKXFERR,<name>

A received sentence whose checksum is wrong (or that has no "$" or "*") gets NO reply;
it is still recorded and counted. Every received line (without CR LF) is appended to
the --record file before the reply is sent, and every memory write is saved to the
--state folder before it is acknowledged.

Numbers in the fields must be plain decimal without sign or leading zeros, and hex data
must be upper case, as the instrument expects; anything else is refused as above.

Flash writes where the instrument's behaviour is open, one reading each:
  --erase-on offset0      every write that begins at offset 0 erases the page first (default)
  --erase-on erase-write  only the erase write (the single byte FF at offset 0) erases the page;
                          any other write changes just the bytes it carries
  --erase-on never        no write erases; every write changes just the bytes it carries
  --past-end refuse       a write reaching past the page end is refused, nothing written (default)
  --past-end clip         the bytes that fit are written, the rest dropped; acknowledged OK
  --past-end spill        the bytes beyond the end go on at the start of the next page (not
                          erased); refused when there is no next page
A write that begins at or beyond the page end is always refused.

Demo waypoint lists (--waypoints demo), 44-byte little-endian records
(name 6, lat and lon float32 radians, alt int16, kind uint8, comment 16, radius, near and
reserved uint16, point type, start hour, start minute, gates, gate interval uint8):
  competition list, pages 228/229: 40 waypoints, then COMPID (012345) and CIVLID (004711),
                                   all on page 228; page 229 erased
  user list, pages 230/231:        96 waypoints: 93 on page 230, whose last 4 bytes are
                                   00 11 22 33, and 3 on page 231
The records cover every kind code class, both hemispheres, 0.0 coordinates and the int16
and uint16 extremes. --waypoints-list writes one tab-separated line per record: list letter,
page, slot, name (hex), latitude and longitude (degrees of the stored float32 radians),
altitude, kind code, comment (hex), radius, near.

Demo help texts (--helps demo): the 14 help pages, 247 (USR) down to 234 (LN3), each
hold 87 text slots of 32 bytes from offset 0 (2784 bytes), the rest of the page erased. Most
slots hold "<language> help text <slot>" blank-padded; slot p of language index l is special
when (7p + l) mod 13 is below 9: Latin-1 bytes (not UTF-8), a full slot without blanks, NUL
padding, 0xFF bytes, a two-byte UTF-8 character cut by the slot's end, valid two-byte UTF-8,
blanks only, NULs only, a tab and a NUL inside the text. No text begins with a blank.

Demo routes (--routes demo), route slot n on flash page 213 + n: a 17-byte header (point
count uint8, name 16 bytes blank-padded, 0xFF bytes for no name), then one 44-byte record per
point with its route fields (point type letter, start hour, start minute, gates, gate interval):
  slot 1, page 214:  "DEMO TASK", 3 points: a start on entering (12:30, 3 gates every 10
                     minutes), a turnpoint, a goal line ("L")
  slot 2, page 215:  "FULL PAGE ROUTE!" (16 characters), 92 points; the page's last 31 bytes
                     erased
  slot 3, page 216:  "COUNT WRONG", a point count of 200 before 2 points and an erased record
  slot 4, page 217:  no name (16 bytes 0xFF), 4 points: a start on exiting, the point types R, C
                     and Q (which the program shows as no start/goal code), below sea level
The other route slots stay erased. --routes-list writes one tab-separated line per route: "R",
slot, page, point count, name (hex); and per point: "P", slot, index, name (hex), latitude and
longitude (degrees of the stored float32 radians), altitude, kind code, comment (hex), radius,
near, point type (character code), start hour, start minute, gates, gate interval.

Demo audio tables (--audio demo): pages 232 (User 1) and 233 (User 2) each hold 241 records
of three unsigned 16-bit little-endian values (frequency, tone-on, tone-off time; -12.0 m/s
first), 1446 bytes, the rest of the page erased. User 1: record i is 400 + 2 i Hz, 250 ms on
and max(20, 250 - 2 |i - 120|) ms off. User 2: 3000 - 10 i Hz, (37 i) mod 1001 ms on and
(53 i) mod 1001 ms off, except the 16-bit extremes: record 0 all FF FF (erased), record 120
zeros, record 240 65535, 32768 and 32767.

Demo flights (--flights demo), oldest first, as block/offset of the first and last byte:
  1  23-byte records, blocks 247/0 to 249/3311
  2  23-byte records starting mid-block, 249/3312 to 251/2023
  3  10-byte records (kind 2), 252/0 to 254/1819
  4  23-byte records wrapping from block 255 to block 0, 255/0 to 2/1517
  5  23-byte records of kinds 0 and 1 inside one block, 2/1518 to 2/2667
Full blocks end with filler bytes 0xFF (178 records of 23 bytes + 2, 409 of 10 bytes + 6);
the rest of the ring is erased (0xFF). --nan-latitude-record N stores a latitude that is not a
number (NaN) in record N of every demo flight of 23-byte records.

--flights-json writes {"flights": [...]} with, per flight: name, start_block, start_offset,
end_block, end_offset, blocks (visited in order), image_size (bytes from the flight's first
to its last byte: what a flight read returns when the length is an end position),
filler_bytes, records, record_size, first_time, last_time (seconds since 1980-01-06),
min_baro, max_baro, list_entry (the 14-byte flight list entry in hex), image (the flight's
bytes from its first to its last byte in the ring, block after block, in hex), nan_records
(1-based numbers of the records whose latitude is NaN) and points: time, kind,
sats, baro, vario (m/s), airspeed, and for 23-byte records lat, lon (degrees), lat_rad,
lon_rad (the stored float32 values), gps_alt, groundspeed, track; alt is the GPS altitude
(the barometric one for 10-byte records, whose lat and lon are null).

Short flights (--short-flights N) fill the ring from block 0/0 with N flights of five 23-byte
records each, one after the other (some continue into the next block), half an hour apart:
a full flight list of N entries.

The symlink appears only when the simulator is ready. When the program closes the port
the simulator waits for the next open; SIGTERM or SIGINT end it cleanly (symlink removed).
"""

import argparse
import calendar
import json
import math
import os
import re
import select
import signal
import struct
import sys
import termios
import time
import tty

CONFIG_SIZE = 510
PAGE_SIZE = 4096
FIRST_PAGE = 201
LAST_PAGE = 399
RING_BLOCKS = 256
ENTRY_SIZE = 14
BAUD_BYTES_PER_SECOND = 115200 / 10.0
GPS_EPOCH_UNIX = 315964800  # 1980-01-06 00:00:00 UTC in Unix seconds

NUMBER = re.compile(r"^(0|[1-9][0-9]*)$")
UPPER_HEX = re.compile(r"^([0-9A-F]{2})*$")

# Stored values (16-bit, high byte first) of a freshly set-up instrument: (offset, value).
DEFAULT_CONFIG_VALUES = [
    (4, 10), (6, 250), (8, 5), (10, 10), (12, 10), (14, 0), (16, 50), (18, 100), (20, 0),
    (22, 0), (24, 0), (26, 36), (28, 5), (30, 3), (46, 0), (48, 0), (50, 0), (52, 0), (54, 0),
    (56, 0), (58, 50), (60, 1), (62, 4), (64, 4), (66, 700), (68, 600), (70, 1), (72, 80),
    (74, 0), (76, 1), (80, 0), (82, 5), (124, 1), (126, 1), (128, 1), (130, 1), (132, 1),
    (134, 0), (136, 0), (138, 1), (140, 0), (142, 0), (144, 0), (146, 0), (148, 1), (150, 2),
    (152, 100), (154, 3), (156, 0), (158, 3), (160, 15), (162, 4), (164, 1), (166, 905),
    (168, 1599), (170, 833), (172, 167), (174, 278), (196, 215), (198, 176), (200, 343),
    (202, 256), (218, 5), (224, 1), (226, 0), (230, 15), (232, 2), (236, 2), (254, 1),
    (256, 0), (258, 100), (260, 0), (262, 400), (264, 400), (266, 0), (268, 0), (272, 2),
]
DEFAULT_TEXTS = [(32, "PILOT1"), (242, "GLIDER"), (248, "ABC123")]


def checksum(body):
    value = 0
    for byte in body.encode("latin-1"):
        value ^= byte
    return "%02X" % value


def default_config():
    image = bytearray(b"\xff" * CONFIG_SIZE)
    image[0:4] = b"\x00\x01\x00\x00"
    for offset, value in DEFAULT_CONFIG_VALUES:
        image[offset:offset + 2] = struct.pack(">h", value)
    for offset, text in DEFAULT_TEXTS:
        image[offset:offset + 6] = text.encode("ascii")
    return image


# ----------------------------------------------------------------------------------------------
# Demonstration flights


class FlightWriter:
    """Packs records into the ring the way the instrument does: records never cross a
    block boundary; the bytes left at a full block's end are filler bytes 0xFF."""

    def __init__(self, ring):
        self.ring = ring

    def write(self, start_block, start_offset, records, size):
        per_block = PAGE_SIZE // size
        block, offset = start_block, start_offset
        if offset % size:
            raise ValueError("a flight starts on a record boundary")
        first = True
        for record in records:
            assert len(record) == size
            if offset // size >= per_block:
                block = (block + 1) % RING_BLOCKS
                offset = 0
            if first:
                start = (block, offset)
                first = False
            base = block * PAGE_SIZE + offset
            self.ring[base:base + size] = record
            offset += size
        return start, (block, offset - 1)


def encode_header(kind, sats):
    return (kind << 4) | ((sats - 3) & 0x0E)


def make_points(count, kind, start_time, interval, base_alt, seed):
    """A thermalling flight around 45.8N 8.9E: climbs in circles, then glides away."""
    points = []
    lat0, lon0 = 45.8 + 0.01 * seed, 8.9 + 0.013 * seed
    alt = float(base_alt)
    track = (37 * seed) % 360
    t = start_time
    drift_lat, drift_lon = 0.0, 0.0
    for i in range(count):
        phase = i / 40.0
        climbing = (i // 150) % 2 == 0
        vario = (1.8 + 1.2 * math.sin(phase * 1.7)) if climbing else (-1.1 + 0.4 * math.cos(phase))
        alt += vario * interval
        if climbing:
            track = (track + 12 * interval) % 360
            radius = 0.0012
            lat = lat0 + drift_lat + radius * math.cos(math.radians(track))
            lon = lon0 + drift_lon + radius * 1.4 * math.sin(math.radians(track))
        else:
            track = (track + (3 if i % 20 < 10 else -3)) % 360
            drift_lat += 0.00012 * interval * math.cos(math.radians(track))
            drift_lon += 0.00017 * interval * math.sin(math.radians(track))
            lat, lon = lat0 + drift_lat, lon0 + drift_lon
        lat_rad = struct.unpack("<f", struct.pack("<f", math.radians(lat)))[0]
        lon_rad = struct.unpack("<f", struct.pack("<f", math.radians(lon)))[0]
        sats = 3 + 2 * (2 + (i // 23 + seed) % 4)  # 7, 9, 11 or 13
        point = {
            "kind": kind,
            "time": t,
            "sats": sats,
            "baro": int(round(alt)),
            "vario": int(round(vario * 10)),
            "airspeed": int(32 + 6 * math.sin(phase)) & 0xFF,
            "groundspeed": int(28 + 9 * math.cos(phase * 0.7)) & 0xFF,
            "track": int(round(track)) % 360,
            "gps_alt": int(round(alt)) + 14,
            "lat_rad": lat_rad,
            "lon_rad": lon_rad,
        }
        if kind == 1 and i % 3 == 1:
            point["kind"] = 0  # 23-byte flights mix kinds 0 and 1
        points.append(point)
        t += interval
    return points


def encode_record(point, size):
    header = encode_header(point["kind"], point["sats"])
    if size == 10:
        return (struct.pack("<BI", header, point["time"]) +
                struct.pack(">hhB", point["baro"], point["vario"], point["airspeed"]))
    return (struct.pack("<BIff", header, point["time"], point["lat_rad"], point["lon_rad"]) +
            struct.pack(">hhBBhh", point["baro"], point["vario"], point["airspeed"],
                        point["groundspeed"], point["track"], point["gps_alt"]))


def gps_seconds(year, month, day, hour, minute):
    return calendar.timegm((year, month, day, hour, minute, 0, 0, 0, 0)) - GPS_EPOCH_UNIX


NAN_FLOAT32 = struct.pack("<f", float("nan"))


def build_demo_flights(ring, nan_records=()):
    """Fills the ring and returns the flight descriptions, oldest first. Records whose
    1-based number is in nan_records store a latitude that is not a number (23-byte
    records only; the points describe the intended values)."""
    plans = [
        # name, kind, record size, records, start block, start offset, date, interval, base alt
        ("normal", 0, 23, 500, 247, 0, (2024, 7, 12, 10, 5), 2, 1180),
        ("mid-block start", 0, 23, 300, 249, 144 * 23, (2024, 7, 12, 14, 40), 3, 1420),
        ("10-byte records", 2, 10, 1000, 252, 0, (2024, 7, 13, 9, 30), 1, 950),
        ("wraps 255 to 0", 0, 23, 600, 255, 0, (2024, 7, 14, 11, 0), 2, 1300),
        ("single block, kinds 0 and 1", 1, 23, 50, 2, 66 * 23, (2024, 7, 15, 16, 20), 2, 1650),
    ]
    writer = FlightWriter(ring)
    flights = []
    for seed, (name, kind, size, count, block, offset, date, interval, alt) in enumerate(plans):
        points = make_points(count, kind, gps_seconds(*date), interval, alt, seed)
        records = [encode_record(p, size) for p in points]
        damaged = sorted(n for n in set(nan_records) if size == 23 and 1 <= n <= count)
        for n in damaged:
            records[n - 1] = records[n - 1][:5] + NAN_FLOAT32 + records[n - 1][9:]
        start, end = writer.write(block, offset, records, size)
        blocks, image = flight_span(ring, start, end)
        image_size = len(image)
        flights.append({
            "name": name,
            "start_block": start[0], "start_offset": start[1],
            "end_block": end[0], "end_offset": end[1],
            "blocks": blocks,
            "image_size": image_size,
            "filler_bytes": image_size - count * size,
            "records": count,
            "record_size": size,
            "first_time": points[0]["time"],
            "last_time": points[-1]["time"],
            "min_baro": min(p["baro"] for p in points),
            "max_baro": max(p["baro"] for p in points),
            "image": image.hex().upper(),
            "nan_records": damaged,
            "points": [describe_point(p, size) for p in points],
        })
    for flight in flights:
        flight["list_entry"] = flight_list_entry(flight).hex().upper()
    return flights


def flight_span(ring, start, end):
    """The blocks a flight occupies and its stored bytes: start to end, block after block,
    fillers included."""
    blocks = []
    last = end[0] if end[0] >= start[0] else end[0] + RING_BLOCKS
    image = b""
    for i in range(start[0], last + 1):
        first_offset = start[1] if i == start[0] else 0
        length = end[1] + 1 if i == last else PAGE_SIZE
        base = (i % RING_BLOCKS) * PAGE_SIZE
        image += bytes(ring[base + first_offset:base + length])
        blocks.append(i % RING_BLOCKS)
    return blocks, image


def describe_point(point, size):
    item = {"time": point["time"], "kind": point["kind"], "sats": point["sats"],
            "baro": point["baro"], "vario": point["vario"] / 10.0, "airspeed": point["airspeed"]}
    if size == 23:
        item.update({"lat": math.degrees(point["lat_rad"]), "lon": math.degrees(point["lon_rad"]),
                     "lat_rad": point["lat_rad"], "lon_rad": point["lon_rad"],
                     "gps_alt": point["gps_alt"], "groundspeed": point["groundspeed"],
                     "track": point["track"], "alt": point["gps_alt"]})
    else:
        item.update({"lat": None, "lon": None, "alt": point["baro"]})
    return item


def flight_list_entry(flight):
    return (struct.pack("<I", flight["first_time"]) +
            struct.pack(">BH", flight["start_block"], flight["start_offset"]) +
            struct.pack("<I", flight["last_time"]) +
            struct.pack(">BH", flight["end_block"], flight["end_offset"]))


SHORT_FLIGHT_RECORDS = 5
MAX_SHORT_FLIGHTS = RING_BLOCKS * (PAGE_SIZE // 23) // SHORT_FLIGHT_RECORDS


def build_short_flights(ring, count):
    """Fills the ring from block 0 with `count` flights of SHORT_FLIGHT_RECORDS 23-byte records,
    one after the other, and returns them oldest first (what a flight read returns is added by
    the instrument, which knows how it answers reads)."""
    writer = FlightWriter(ring)
    flights = []
    block, offset = 0, 0
    first = gps_seconds(2024, 6, 1, 8, 0)
    for i in range(count):
        points = make_points(SHORT_FLIGHT_RECORDS, 0, first + 1800 * i, 2, 900 + 100 * (i % 7),
                             i % 50)
        start, end = writer.write(block, offset, [encode_record(p, 23) for p in points], 23)
        block, offset = end[0], end[1] + 1
        blocks, image = flight_span(ring, start, end)
        flights.append({
            "name": "short flight %d" % (i + 1),
            "start_block": start[0], "start_offset": start[1],
            "end_block": end[0], "end_offset": end[1],
            "blocks": blocks,
            "image_size": len(image),
            "filler_bytes": len(image) - SHORT_FLIGHT_RECORDS * 23,
            "image": image.hex().upper(),
            "nan_records": [],
            "records": SHORT_FLIGHT_RECORDS,
            "record_size": 23,
            "first_time": points[0]["time"],
            "last_time": points[-1]["time"],
            "min_baro": min(p["baro"] for p in points),
            "max_baro": max(p["baro"] for p in points),
            "points": [describe_point(p, 23) for p in points],
        })
    for flight in flights:
        flight["list_entry"] = flight_list_entry(flight).hex().upper()
    return flights


# ----------------------------------------------------------------------------------------------
# Demonstration waypoint lists

WAYPOINT_RECORD = struct.Struct("<6sffhB16sHHHBBBBB")  # 44 bytes
WAYPOINT_PAGES = {"C": (228, 229), "U": (230, 231)}
RECORDS_PER_PAGE = 93
DEMO_KIND_CODES = [32, 1, 65, 48, 57, 0, 2, 3, 4, 5, 6, 15, 7, 200, 66, 255, 16, 47, 58, 64]


def float32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def demo_waypoint(i, list_letter):
    """(name, lat, lon, alt, kind, comment, radius, near) of the demo list's waypoint i."""
    names = ["TP%02d" % i, "LAUNCH", "A", "LZ%d" % i, "Gipfel", "ZZZZZZ"]
    name = names[i % len(names)]
    lat = 45.8 + 0.013 * i + (0.0001 if list_letter == "C" else 0.0)
    lon = 8.9 + 0.017 * i
    if i % 7 == 3:
        lat = -lat
    if i % 5 == 2:
        lon = -lon
    alt = 300 + 37 * i
    comment = "Demo point %d" % i
    radius, near = 400 + i, 100 + i
    if i == 5:
        lat, lon = 0.0, 0.0
    if i == 6:
        alt, comment, radius, near = -12, "ABCDEFGHIJKLMNOP", 65535, 0
    if i == 8:
        alt = 32767
    if i == 9:
        alt = -32768
    return name, lat, lon, alt, DEMO_KIND_CODES[i % len(DEMO_KIND_CODES)], comment, radius, near


def id_record(name, digits):
    d = [int(c) for c in digits]
    lat = d[3] + d[4] / 60.0 + d[5] / 3600.0
    lon = d[0] + d[1] / 60.0 + d[2] / 3600.0
    return name, lat, lon, 0, 32, "%s %s" % (name, digits), 0, 0


def pack_waypoint(name, lat, lon, alt, kind, comment, radius, near):
    return WAYPOINT_RECORD.pack(name.encode("latin-1").ljust(6)[:6], math.radians(lat),
                                math.radians(lon), alt, kind,
                                comment.encode("latin-1").ljust(16)[:16], radius, near, 0, 32, 13,
                                0, 1, 15)


def build_demo_waypoints():
    """The flash pages of both demo lists and one description line per record."""
    lists = {
        "C": [demo_waypoint(i, "C") for i in range(40)] +
             [id_record("COMPID", "012345"), id_record("CIVLID", "004711")],
        "U": [demo_waypoint(i, "U") for i in range(96)],
    }
    pages, lines = {}, []
    for letter, waypoints in sorted(lists.items()):
        first, second = WAYPOINT_PAGES[letter]
        images = [bytearray(b"\xff" * PAGE_SIZE), bytearray(b"\xff" * PAGE_SIZE)]
        for index, waypoint in enumerate(waypoints):
            slot = index % RECORDS_PER_PAGE
            image = images[index // RECORDS_PER_PAGE]
            record = pack_waypoint(*waypoint)
            image[slot * 44:slot * 44 + 44] = record
            name, lat, lon, alt, kind, comment, radius, near = WAYPOINT_RECORD.unpack(record)[:8]
            lines.append("\t".join([
                letter, str((first, second)[index // RECORDS_PER_PAGE]), str(slot), name.hex(),
                repr(math.degrees(lat)), repr(math.degrees(lon)), str(alt), str(kind),
                comment.hex(), str(radius), str(near)]))
        if len(waypoints) >= RECORDS_PER_PAGE:
            images[0][RECORDS_PER_PAGE * 44:] = b"\x00\x11\x22\x33"
        pages[first], pages[second] = images
    return pages, lines


# ----------------------------------------------------------------------------------------------
# Demonstration help texts

HELP_PAGES = list(range(247, 233, -1))  # help slots USR, UK, ..., LN3 on pages 247 down to 234
HELP_LANGUAGES = ["USR", "UK", "ITA", "ESP", "DEU", "FRA", "CZE", "HUN", "PLN", "GRK", "TRK",
                  "LN1", "LN2", "LN3"]
HELP_SLOT_SIZE = 32
HELP_SLOT_COUNT = 87  # text slots at offsets 0, 32, ..., 2752


def demo_help_text(language, position):
    """The 32 bytes of one text slot of a demo help page."""
    kind = (position * 7 + HELP_LANGUAGES.index(language)) % 13
    plain = ("%s help text %02d" % (language, position)).encode("ascii")
    if kind == 0:  # Latin-1 bytes, not UTF-8
        text = language.encode("ascii") + b" H\xf6he \xfcber Grund \xb1%02d" % position
    elif kind == 1:  # the whole slot, no blank
        text = (plain + b"-ABCDEFGHIJKLMNOPQRSTUVWXYZ")[:HELP_SLOT_SIZE]
    elif kind == 2:  # NULs instead of blanks after the text
        return plain + b"\x00" * (HELP_SLOT_SIZE - len(plain))
    elif kind == 3:  # an erased slot
        return b"\xff" * HELP_SLOT_SIZE
    elif kind == 4:  # UTF-8 cut in half by the slot's end
        return (plain + b" " * HELP_SLOT_SIZE)[:HELP_SLOT_SIZE - 1] + b"\xc3"
    elif kind == 5:  # valid UTF-8 with characters of two bytes
        text = ("%s Pr\u00e9cision \u00b1%02d" % (language, position)).encode("utf-8")
    elif kind == 6:  # no text at all
        text = b""
    elif kind == 7:  # all NULs
        return b"\x00" * HELP_SLOT_SIZE
    elif kind == 8:  # a tab and a blank run inside the text, blanks after a NUL at the end
        text = language.encode("ascii") + b"\tA  B\x00"
    else:
        text = plain
    return text + b" " * (HELP_SLOT_SIZE - len(text))


def build_demo_helps():
    """Pages 234 to 247: 87 text slots of 32 bytes each, then erased bytes (0xFF)."""
    pages = {}
    for language, number in zip(HELP_LANGUAGES, HELP_PAGES):
        image = b"".join(demo_help_text(language, p) for p in range(HELP_SLOT_COUNT))
        pages[number] = bytearray(image + b"\xff" * (PAGE_SIZE - len(image)))
    return pages


# Demonstration audio tables

AUDIO_PAGES = (232, 233)  # user tables "User 1" and "User 2"
AUDIO_RATES = 241  # -12.0 to +12.0 m/s in steps of 0.1
AUDIO_RECORD = struct.Struct("<HHH")


def demo_audio_record(table, i):
    """(frequency, tone-on, tone-off) of record i (rate (i - 120) / 10 m/s) of a demo table."""
    if table == 0:
        return 400 + 2 * i, 250, max(20, 250 - 2 * abs(i - 120))
    if i == 0:
        return 0xFFFF, 0xFFFF, 0xFFFF
    if i == 120:
        return 0, 0, 0
    if i == AUDIO_RATES - 1:
        return 65535, 32768, 32767
    return 3000 - 10 * i, (37 * i) % 1001, (53 * i) % 1001


def build_demo_audio():
    """Pages 232 and 233: a 1446-byte audio table each, then erased bytes (0xFF)."""
    pages = {}
    for table, number in enumerate(AUDIO_PAGES):
        image = b"".join(AUDIO_RECORD.pack(*demo_audio_record(table, i))
                         for i in range(AUDIO_RATES))
        pages[number] = bytearray(image + b"\xff" * (PAGE_SIZE - len(image)))
    return pages


# ----------------------------------------------------------------------------------------------
# Demonstration routes

ROUTE_FIRST_PAGE = 214
ROUTE_HEADER = struct.Struct("<B16s")


def demo_route_point(slot, i, point_type=32, start=(13, 0, 1, 15)):
    """A route point: the waypoint fields of pack_waypoint, then the route fields."""
    name = "S%dP%02d" % (slot, i)
    lat = 46.1 + 0.021 * i - 0.001 * slot
    lon = 7.6 + 0.033 * i + 0.002 * slot
    alt = 800 + 41 * i
    kind = DEMO_KIND_CODES[(i + slot) % len(DEMO_KIND_CODES)]
    comment = "Route %d pt %d" % (slot, i)
    return (name, lat, lon, alt, kind, comment, 400 + 10 * i, 100 + i, point_type) + tuple(start)


def pack_route_point(name, lat, lon, alt, kind, comment, radius, near, point_type, hour, minute,
                     gates, interval):
    return WAYPOINT_RECORD.pack(name.encode("latin-1").ljust(6)[:6], math.radians(lat),
                                math.radians(lon), alt, kind,
                                comment.encode("latin-1").ljust(16)[:16], radius, near, 0,
                                point_type, hour, minute, gates, interval)


def build_demo_routes():
    """The flash pages of the demo route slots and their description lines."""
    e, l, x = ord("E"), ord("L"), ord("X")
    slot4 = [demo_route_point(4, 0, x, (9, 5, 10, 60)), demo_route_point(4, 1, ord("R")),
             demo_route_point(4, 2, ord("C")), demo_route_point(4, 3, ord("Q"))]
    slot4[3] = slot4[3][:3] + (-25,) + slot4[3][4:]
    slot4[1] = slot4[1][:1] + (-slot4[1][1], -slot4[1][2]) + slot4[1][3:]
    routes = [
        (1, b"DEMO TASK", 3, [demo_route_point(1, 0, e, (12, 30, 3, 10)), demo_route_point(1, 1),
                              demo_route_point(1, 2, l)]),
        (2, b"FULL PAGE ROUTE!", 92, [demo_route_point(2, i) for i in range(92)]),
        (3, b"COUNT WRONG", 200, [demo_route_point(3, i) for i in range(2)]),
        (4, None, 4, slot4),
    ]
    pages, lines = {}, []
    for slot, name, count, points in routes:
        page = ROUTE_FIRST_PAGE + slot - 1
        stored_name = b"\xff" * 16 if name is None else name.ljust(16)
        image = bytearray(b"\xff" * PAGE_SIZE)
        data = ROUTE_HEADER.pack(count, stored_name)
        lines.append("\t".join(["R", str(slot), str(page), str(count), stored_name.hex()]))
        for index, point in enumerate(points):
            record = pack_route_point(*point)
            data += record
            fields = WAYPOINT_RECORD.unpack(record)
            lines.append("\t".join(
                ["P", str(slot), str(index), fields[0].hex(), repr(math.degrees(fields[1])),
                 repr(math.degrees(fields[2]))] + [str(v) for v in fields[3:5]] +
                [fields[5].hex()] + [str(v) for v in fields[6:8] + fields[9:]]))
        image[:len(data)] = data
        pages[page] = image
    return pages, lines


# ----------------------------------------------------------------------------------------------
# The instrument


class Instrument:
    def __init__(self, args):
        self.args = args
        self.config = bytearray(default_config())
        if args.config:
            data = read_file(args.config)
            if len(data) != CONFIG_SIZE:
                fail("--config %s holds %d bytes, not %d" % (args.config, len(data), CONFIG_SIZE))
            self.config = bytearray(data)
        self.pages = {}
        self.waypoint_lines = []
        if args.waypoints == "demo":
            self.pages, self.waypoint_lines = build_demo_waypoints()
        if args.helps == "demo":
            self.pages.update(build_demo_helps())
        self.route_lines = []
        if args.routes == "demo":
            route_pages, self.route_lines = build_demo_routes()
            self.pages.update(route_pages)
        if args.audio == "demo":
            self.pages.update(build_demo_audio())
        for page_arg in args.page:
            number, _, path = page_arg.partition("=")
            if not NUMBER.match(number) or not path:
                fail("--page expects N=FILE, got %r" % page_arg)
            number = int(number)
            if not FIRST_PAGE <= number <= LAST_PAGE:
                fail("--page %d is outside %d to %d" % (number, FIRST_PAGE, LAST_PAGE))
            data = read_file(path)
            if len(data) > PAGE_SIZE:
                fail("--page %s holds %d bytes, more than %d" % (path, len(data), PAGE_SIZE))
            self.pages[number] = bytearray(data + b"\xff" * (PAGE_SIZE - len(data)))
        self.written_pages = []
        self.ring = bytearray(b"\xff" * (RING_BLOCKS * PAGE_SIZE))
        self.flights = []
        if args.flights == "demo":
            self.flights = build_demo_flights(self.ring, args.nan_latitude_record)
        if args.short_flights is not None:
            self.flights = build_short_flights(self.ring, args.short_flights)
        self.restarts = 0

    def page(self, number):
        if number not in self.pages:
            self.pages[number] = bytearray(b"\xff" * PAGE_SIZE)
        return self.pages[number]

    def area(self, kind, page):
        """The bytearray addressed by memory type and page, or None."""
        if kind == 0 and page == 0:
            return self.config
        if kind == 1 and FIRST_PAGE <= page <= LAST_PAGE:
            return self.page(page)
        if kind == 2 and 0 <= page < RING_BLOCKS:
            return memoryview(self.ring)[page * PAGE_SIZE:(page + 1) * PAGE_SIZE]
        return None

    def read(self, fields):
        if len(fields) != 5 or not all(NUMBER.match(f) for f in fields[1:]):
            return None
        kind, page, offset, length = (int(f) for f in fields[1:])
        area = self.area(kind, page)
        if area is None:
            return None
        if kind == 2 and self.args.flight_length == "count":
            # Flight blocks, length read as a byte count: from the offset on,
            # cut at the block end. A flight inside one block asked for with
            # the end offset + 1 is then answered up to the block end.
            end = min(offset + length, len(area))
        elif kind == 2:
            # Flight blocks, length read as the end position in the block
            # (exclusive): a read from a flight's start offset asks for 4096
            # (to the block end) or for the end offset + 1.
            end = length
        else:
            end = offset + length
        if end > len(area) or end <= offset:
            return None
        return bytes(area[offset:end]).hex().upper()

    def write(self, fields):
        if len(fields) != 6 or not all(NUMBER.match(f) for f in fields[1:5]):
            return False
        kind, page, offset, count = (int(f) for f in fields[1:5])
        data = fields[5]
        if kind == 2 or count == 0 or len(data) != 2 * count or not UPPER_HEX.match(data):
            return False
        area = self.area(kind, page)
        if area is None:
            return False
        if kind == 1:
            return self.write_flash(page, offset, bytes.fromhex(data))
        if offset + count > len(area):
            return False
        area[offset:offset + count] = bytes.fromhex(data)
        return True

    def write_flash(self, number, offset, data):
        """A flash write under the --erase-on and --past-end readings; the pages it changed are
        left in written_pages for the state dump."""
        if offset >= PAGE_SIZE:
            return False
        end = offset + len(data)
        spill = b""
        if end > PAGE_SIZE:
            reading = self.args.past_end
            if reading == "refuse" or (reading == "spill" and number == LAST_PAGE):
                return False
            if reading == "spill":
                spill = data[PAGE_SIZE - offset:]
                if len(spill) > PAGE_SIZE:
                    return False
            data = data[:PAGE_SIZE - offset]
        erase = self.args.erase_on
        if offset == 0 and (erase == "offset0" or (erase == "erase-write" and data == b"\xff")):
            self.page(number)[:] = b"\xff" * PAGE_SIZE
        self.page(number)[offset:offset + len(data)] = data
        self.written_pages = [number]
        if spill:
            self.page(number + 1)[:len(spill)] = spill
            self.written_pages.append(number + 1)
        return True

    def flight_list(self):
        entries = b"".join(flight_list_entry(f) for f in self.flights)
        return "%d,%s" % (len(self.flights), entries.hex().upper())

    def identity(self):
        a = self.args
        return "KESTRIX-%s,%s,%s,%s" % (a.model.ljust(13)[:13], a.firmware, a.serial, a.pilot)

    def answer(self, fields):
        """Reply body (without $ and checksum) for a verified sentence."""
        name = fields[0]
        if name == "PKXFVID":
            return "PKXFVID," + self.identity()
        if name == "PKXFRMM":
            hex_text = self.read(fields)
            return "PKXFRMM," + (hex_text if hex_text is not None else "")
        if name == "PKXFWMM":
            if self.write(fields):
                self.save_state(fields[1], fields[2])
                return "PKXFWMM,OK"
            return "PKXFWMM,ERR"
        if name == "PKXFRST":
            self.restarts += 1
            return "PKXFRST,OK"
        if name == "PKXFFLL":
            return "PKXFFLL," + self.flight_list()
        return "PKXFERR," + name

    def save_state(self, kind=None, page=None):
        folder = self.args.state
        if not folder:
            return
        if kind is None:
            os.makedirs(folder, exist_ok=True)
            write_atomic(os.path.join(folder, "config.bin"), self.config)
            for number, data in self.pages.items():
                write_atomic(os.path.join(folder, "page-%03d.bin" % number), data)
        elif kind == "0":
            write_atomic(os.path.join(folder, "config.bin"), self.config)
        elif kind == "1":
            for number in self.written_pages:
                write_atomic(os.path.join(folder, "page-%03d.bin" % number), self.pages[number])


def read_file(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError as e:
        fail("cannot read %s: %s" % (path, e.strerror))


def write_atomic(path, data):
    temporary = path + ".tmp"
    with open(temporary, "wb") as f:
        f.write(data)
    os.replace(temporary, path)


def fail(message):
    sys.stderr.write("vyrsim: %s\n" % message)
    sys.exit(2)


# ----------------------------------------------------------------------------------------------
# The pseudo-terminal and the sentence loop


class Stop(Exception):
    pass


class Simulator:
    def __init__(self, args):
        self.args = args
        self.instrument = Instrument(args)
        self.received = 0
        self.stopping = False
        self.master = None
        self.record = None
        self.buffer = b""
        self.parent = os.getppid()

    # -- set-up and tear-down --

    def start(self):
        a = self.args
        if a.record:
            self.record = open(a.record, "a", encoding="latin-1")
        self.instrument.save_state()
        if a.waypoints_list:
            write_atomic(a.waypoints_list,
                         "".join(line + "\n" for line in self.instrument.waypoint_lines).encode())
        if a.routes_list:
            write_atomic(a.routes_list,
                         "".join(line + "\n" for line in self.instrument.route_lines).encode())
        if a.flights_json:
            write_atomic(a.flights_json, json.dumps(
                {"flights": self.instrument.flights}, indent=1).encode("ascii"))
        self.master, slave = os.openpty()
        tty.setraw(self.master, termios.TCSANOW)
        tty.setraw(slave, termios.TCSANOW)
        os.set_blocking(self.master, False)
        slave_path = os.ttyname(slave)
        os.close(slave)  # the program's open is the only one: its close is seen as a hang-up
        link = a.link
        if os.path.lexists(link):
            os.unlink(link)
        temporary = link + ".tmp%d" % os.getpid()
        os.symlink(slave_path, temporary)
        os.replace(temporary, link)  # the link appears only now, when everything is ready
        self.log("ready: %s -> %s" % (link, slave_path))

    def remove_link(self):
        try:
            if os.path.islink(self.args.link):
                os.unlink(self.args.link)
        except OSError:
            pass

    def close(self):
        self.remove_link()
        if self.master is not None:
            os.close(self.master)
            self.master = None
        if self.record:
            self.record.close()
            self.record = None

    def log(self, message):
        if self.args.verbose:
            sys.stderr.write("vyrsim: %s\n" % message)
            sys.stderr.flush()

    # -- waiting --

    def sleep(self, seconds):
        deadline = time.monotonic() + seconds
        while not self.stopping:
            left = deadline - time.monotonic()
            if left <= 0:
                return
            time.sleep(min(left, 0.05))
        raise Stop()

    # -- main loop --

    def run(self):
        poller = select.poll()
        poller.register(self.master, select.POLLIN)
        while not self.stopping:
            if self.args.exit_with_parent and os.getppid() != self.parent:
                self.log("parent gone: exiting")
                return
            events = poller.poll(50)
            if not events:
                continue
            _, mask = events[0]
            data = b""
            if mask & select.POLLIN:
                try:
                    data = os.read(self.master, 4096)
                except OSError:
                    data = b""
            if not data:
                # the program closed the port: forget a half line, wait for the next open
                if self.buffer:
                    self.log("port closed with a partial line: %r" % self.buffer)
                self.buffer = b""
                self.sleep(0.01)
                continue
            self.buffer += data
            while b"\n" in self.buffer:
                line, self.buffer = self.buffer.split(b"\n", 1)
                self.handle(line.rstrip(b"\r").decode("latin-1"))
                if self.master is None:
                    return

    def handle(self, line):
        if not line:
            return
        self.received += 1
        n = self.received
        a = self.args
        if self.record:
            self.record.write(line + "\n")
            self.record.flush()
        self.log("received %d: %s" % (n, line))
        if a.vanish_on == n:
            self.log("vanishing")
            self.close()
            return
        fields = parse_sentence(line)
        if fields is None:
            self.log("bad sentence %d: no reply" % n)
            return
        body = self.instrument.answer(fields)
        if a.silent_from is not None and n >= a.silent_from:
            return
        if n in a.nonhex_on:
            parts = body.split(",")
            if len(parts) > 1:
                parts[1] = "ZZ"
            else:
                parts.append("ZZ")
            body = ",".join(parts)
        if n in a.short_reply_on:
            parts = body.split(",")
            if len(parts) > 1:
                parts[1] = parts[1][:len(parts[1]) // 4 * 2]  # the first half of the bytes
            body = ",".join(parts)
        mark = checksum(body)
        if n in a.bad_checksum_on:
            mark = "%02X" % (int(mark, 16) ^ 0x5A)
        elif n in a.lowercase_checksum_on:
            mark = mark.lower()  # no visible change when the checksum has no letter
        if n in a.trickle_on:
            self.trickle(("$%s*%s" % (body, mark)).encode("latin-1"))
            return
        if n in a.stall_on:
            self.sleep(a.stall_seconds)
        self.send(("$%s*%s\r\n" % (body, mark)).encode("latin-1"))

    def send(self, data):
        start = time.monotonic()
        sent = 0
        while sent < len(data):
            chunk = data[sent:sent + (64 if self.args.pace else len(data))]
            try:
                written = os.write(self.master, chunk)
            except BlockingIOError:
                written = 0
            except OSError as e:
                self.log("reply lost: %s" % e.strerror)  # the port was closed meanwhile
                return
            if written == 0:
                # the program does not read: wait, but give up once it has closed the port
                poller = select.poll()
                poller.register(self.master, select.POLLOUT)
                events = poller.poll(50)
                if events and events[0][1] & select.POLLHUP:
                    self.log("reply lost: the port was closed")
                    return
                if self.stopping:
                    raise Stop()
                continue
            sent += written
            if self.args.pace:
                due = start + sent / BAUD_BYTES_PER_SECOND
                wait = due - time.monotonic()
                if wait > 0:
                    self.sleep(wait)

    def trickle(self, data):
        """Sends the reply one byte at a time, --trickle-seconds apart, and never its line end:
        after the last byte the reply starts over, until the program closes the port or sends
        its next sentence."""
        poller = select.poll()
        poller.register(self.master, select.POLLIN)
        sent = 0
        while True:
            try:
                os.write(self.master, data[sent % len(data):sent % len(data) + 1])
            except OSError as e:
                self.log("trickle ended: %s" % e.strerror)
                return
            sent += 1
            deadline = time.monotonic() + self.args.trickle_seconds
            while True:
                if self.stopping:
                    raise Stop()
                left = deadline - time.monotonic()
                if left <= 0:
                    break
                events = poller.poll(min(left, 0.05) * 1000)
                if events and events[0][1] & select.POLLHUP:
                    self.log("trickle ended after %d bytes: the port was closed" % sent)
                    return
                if events and events[0][1] & select.POLLIN:
                    self.log("trickle ended after %d bytes: a sentence is coming" % sent)
                    return


def parse_sentence(line):
    """The fields of a sentence whose checksum is right, else None."""
    dollar = line.find("$")
    star = line.rfind("*")
    if dollar < 0 or star < dollar:
        return None
    body = line[dollar + 1:star]
    if line[star + 1:] != checksum(body):
        return None
    return body.split(",")


def sentence_number(text):
    value = int(text)
    if value < 1:
        raise argparse.ArgumentTypeError("sentence numbers start at 1")
    return value


def record_number(text):
    value = int(text)
    if value < 1:
        raise argparse.ArgumentTypeError("record numbers start at 1")
    return value


def short_flight_count(text):
    value = int(text)
    if not 1 <= value <= MAX_SHORT_FLIGHTS:
        raise argparse.ArgumentTypeError("from 1 to %d flights" % MAX_SHORT_FLIGHTS)
    return value


def parse_args(argv):
    parser = argparse.ArgumentParser(
        prog="vyrsim.py",
        formatter_class=argparse.RawDescriptionHelpFormatter,
        description=__doc__,
        epilog="Fault options take N, the 1-based number of the received sentence (every received "
               "line counts, also one with a bad checksum); the options marked (repeatable) may "
               "be given several times.")
    parser.add_argument("--link", required=True,
                        help="symlink to create for the pseudo-terminal, e.g. /tmp/vyr/ttyUSB0")
    parser.add_argument("--record", help="append every received sentence to this file")
    parser.add_argument("--state", help="folder for memory dumps: config.bin and page-NNN.bin "
                        "(every preloaded or written flash page), updated after every write")
    parser.add_argument("--model", default="VYR KT", help="model identifier (default VYR KT)")
    parser.add_argument("--firmware", default="1.23", help="firmware version (default 1.23)")
    parser.add_argument("--serial", default="12345", help="serial number (default 12345)")
    parser.add_argument("--pilot", default="PILOT1", help="pilot text (default PILOT1)")
    parser.add_argument("--config", help="510-byte configuration image to start from (default: "
                        "factory values, pilot PILOT1, glider type GLIDER, glider ID ABC123)")
    parser.add_argument("--page", action="append", default=[], metavar="N=FILE",
                        help="preload flash page N (201-399) from FILE, at most 4096 bytes, the "
                        "rest 0xFF (repeatable)")
    parser.add_argument("--flights", choices=["none", "demo"], default="none",
                        help="flight memory: none (empty) or demo (five flights: normal, starting "
                        "mid-block, 10-byte records, wrapping from block 255 to 0, one block)")
    parser.add_argument("--flights-json", metavar="FILE",
                        help="write a JSON description of the flights in memory to FILE")
    parser.add_argument("--flight-length", choices=["end", "count"], default="end",
                        help="how a flight-ring read (memory type 2) takes its length field: end "
                        "(default), the end position in the block, so a read answers offset to "
                        "length - 1; count, a byte count, so a read answers offset to offset + "
                        "length - 1, cut at the block end")
    parser.add_argument("--nan-latitude-record", type=record_number, action="append",
                        default=[], metavar="N",
                        help="record N (1-based) of every demo flight of 23-byte records stores "
                        "a latitude that is not a number (repeatable)")
    parser.add_argument("--waypoints", choices=["none", "demo"], default="none",
                        help="waypoint lists: none (pages as preloaded or erased) or demo (a "
                        "competition list of 42 records with COMPID and CIVLID, a user list of 96 "
                        "records over both pages)")
    parser.add_argument("--waypoints-list", metavar="FILE",
                        help="write a tab-separated description of the demo waypoint records")
    parser.add_argument("--helps", choices=["none", "demo"], default="none",
                        help="help texts: none (pages as preloaded or erased) or demo (the 14 help "
                        "pages 234-247 filled with 87 text slots each, some of them not UTF-8)")
    parser.add_argument("--routes", choices=["none", "demo"], default="none",
                        help="route slots: none (pages as preloaded or erased) or demo (slots 1 to "
                        "4: a 3-point task, a full page of 92 points, a wrong point count, a "
                        "route without name)")
    parser.add_argument("--routes-list", metavar="FILE",
                        help="write a tab-separated description of the demo routes")
    parser.add_argument("--audio", choices=["none", "demo"], default="none",
                        help="audio tables: none (pages as preloaded or erased) or demo (both user "
                        "tables, pages 232 and 233, filled with 1446-byte tables)")
    parser.add_argument("--erase-on", choices=["offset0", "erase-write", "never"],
                        default="offset0",
                        help="which flash writes erase their page first: every write at offset 0 "
                        "(default), only the one-byte erase write FF at offset 0, or none")
    parser.add_argument("--past-end", choices=["refuse", "clip", "spill"], default="refuse",
                        help="a flash write reaching past the page end: refused (default), cut at "
                        "the page end, or continued on the next page")
    parser.add_argument("--bad-checksum-on", type=sentence_number, action="append", default=[],
                        metavar="N", help="reply to sentence N with a wrong checksum (repeatable)")
    parser.add_argument("--lowercase-checksum-on", type=sentence_number, action="append",
                        default=[], metavar="N",
                        help="reply to sentence N with a lower-case checksum; no visible change when "
                        "the checksum has no letter (repeatable)")
    parser.add_argument("--silent-from", type=sentence_number, metavar="N",
                        help="no reply to sentence N and all after it")
    parser.add_argument("--nonhex-on", type=sentence_number, action="append", default=[],
                        metavar="N", help="reply to sentence N with field 1 = ZZ (repeatable)")
    parser.add_argument("--short-reply-on", type=sentence_number, action="append", default=[],
                        metavar="N", help="reply to sentence N with only the first half of the "
                        "bytes in field 1 (repeatable)")
    parser.add_argument("--stall-on", type=sentence_number, action="append", default=[],
                        metavar="N", help="wait --stall-seconds before replying to sentence N "
                        "(repeatable)")
    parser.add_argument("--stall-seconds", type=float, default=5.0, metavar="S",
                        help="length of a stall (default 5)")
    parser.add_argument("--trickle-on", type=sentence_number, action="append", default=[],
                        metavar="N", help="answer sentence N one byte at a time, --trickle-seconds "
                        "apart, and never end the line: the reply's bytes start over until the "
                        "port is closed or the next sentence comes (repeatable)")
    parser.add_argument("--trickle-seconds", type=float, default=2.0, metavar="S",
                        help="pause between two trickled bytes (default 2)")
    parser.add_argument("--short-flights", type=short_flight_count, metavar="N",
                        help="fill the flight memory with N short flights of five records each "
                        "(1 to %d), instead of --flights" % MAX_SHORT_FLIGHTS)
    parser.add_argument("--vanish-on", type=sentence_number, metavar="N",
                        help="on receiving sentence N remove the symlink, close the "
                        "pseudo-terminal and exit (the port disappears)")
    parser.add_argument("--pace", action="store_true",
                        help="send replies no faster than 115200 baud (10 bits per byte)")
    parser.add_argument("--exit-with-parent", action="store_true",
                        help="exit (removing the symlink) when the starting process ends")
    parser.add_argument("--verbose", action="store_true", help="log sentences to stderr")
    args = parser.parse_args(argv)
    if args.short_flights is not None and args.flights != "none":
        parser.error("--short-flights replaces --flights")
    return args


def main(argv):
    args = parse_args(argv)
    simulator = Simulator(args)

    def on_signal(number, frame):
        simulator.stopping = True

    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)
    try:
        simulator.start()
        simulator.run()
    except Stop:
        pass
    finally:
        simulator.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
