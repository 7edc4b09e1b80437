#!/usr/bin/env python3
"""Writes a demonstration firmware file in Intel HEX for the simulated converter.

The data is made up (a counter mixed with a simple pseudo-random sequence), so
the file is only good for trying the update path on the simulator: "Load" and
"Update" in the window program, or `cv1 firmware update`.

    scripts/make-demo-hex.py --model split demo-split.hex
    scripts/make-demo-hex.py --model emulator demo-emulator.hex
"""

import argparse
import sys

SIZES = {"split": 0x20000, "emulator": 0x8000}  # both well above the 51,200-byte file minimum
RECORD_BYTES = 32


def demo_bytes(count, seed):
    value = seed
    data = bytearray()
    for i in range(count):
        value = (value * 1103515245 + 12345) & 0x7FFFFFFF
        data.append(((value >> 16) ^ i) & 0xFF)
    return bytes(data)


def crc8(data):
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = ((crc << 1) ^ 0x31) & 0xFF if crc & 0x80 else (crc << 1) & 0xFF
    return crc


def close_code_bank(data):
    """The simulated "DP Split" starts firmware whose 64 KiB code bank ends in its CRC-8 at 0xFFFF."""
    data = bytearray(data)
    data[0xFFFF] = crc8(data[:0xFFFF])
    return bytes(data)


def record(record_type, address, payload):
    body = bytes([len(payload), (address >> 8) & 0xFF, address & 0xFF, record_type]) + payload
    checksum = (-sum(body)) & 0xFF
    return ":" + (body + bytes([checksum])).hex().upper()


def hex_lines(data):
    upper = None
    for offset in range(0, len(data), RECORD_BYTES):
        if offset >> 16 != upper:
            upper = offset >> 16
            yield record(0x04, 0, bytes([(upper >> 8) & 0xFF, upper & 0xFF]))
        yield record(0x00, offset & 0xFFFF, data[offset:offset + RECORD_BYTES])
    yield record(0x01, 0, b"")


def main():
    parser = argparse.ArgumentParser(description="Write a made-up firmware file for the simulated converter.")
    parser.add_argument("--model", choices=sorted(SIZES), required=True)
    parser.add_argument("--line-end", choices=["crlf", "lf", "cr"], default="crlf")
    parser.add_argument("output")
    args = parser.parse_args()

    data = demo_bytes(SIZES[args.model], seed=7 if args.model == "split" else 11)
    if args.model == "split":
        data = close_code_bank(data)
    end = {"crlf": "\r\n", "lf": "\n", "cr": "\r"}[args.line_end]
    with open(args.output, "w", newline="") as out:
        for line in hex_lines(data):
            out.write(line + end)
    print(f"{args.output}: {len(data)} bytes of demonstration data for the {args.model} model", file=sys.stderr)


if __name__ == "__main__":
    main()
