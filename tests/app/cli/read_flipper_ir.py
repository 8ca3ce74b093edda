#!/usr/bin/env python3
"""Reads a Flipper Zero infrared signals file as the device does, independently of tvremote:
prints one line per raw signal, "NAME|FREQUENCY|DURATION DURATION ...", and exits 1 with the
reason on anything the device would not load."""

import sys

NAME_LIMIT = 21  # the rename buffer holds 22 bytes with the terminating NUL


def fail(why):
    print(why, file=sys.stderr)
    sys.exit(1)


def main(path):
    with open(path, encoding="ascii") as file:
        lines = [line.strip() for line in file]
    fields = [line.split(":", 1) for line in lines if line and not line.startswith("#")]
    if [f.strip() for f in fields[0]] != ["Filetype", "IR signals file"]:
        fail("not an IR signals file")
    if [f.strip() for f in fields[1]] != ["Version", "1"]:
        fail("not version 1")
    signal = None
    signals = []
    for key, value in ((k.strip(), v.strip()) for k, v in fields[2:]):
        if key == "name":
            if not 0 < len(value) <= NAME_LIMIT:
                fail(f"name {value!r} does not fit")
            signal = {"name": value}
            signals.append(signal)
        elif key == "type" and value != "raw":
            fail(f"{signal['name']}: not raw")
        elif key == "frequency":
            signal["frequency"] = int(value)
        elif key == "duty_cycle":
            if not 0 < float(value) <= 1:
                fail("bad duty cycle")
        elif key == "data":
            signal["data"] = [int(word) for word in value.split()]
            if len(signal["data"]) % 2 != 1 or min(signal["data"]) <= 0:
                fail(f"{signal['name']}: bad timings")
    for signal in signals:
        print(f"{signal['name']}|{signal['frequency']}|{' '.join(map(str, signal['data']))}")


if __name__ == "__main__":
    main(sys.argv[1])
