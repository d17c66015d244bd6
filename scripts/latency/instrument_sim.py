#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Protocol simulators for the latency script's devices mode: a Keithley 6487
# (SCPI, CR-terminated) and a Numato relay board (echo, ">" prompt), each on
# a pseudo-terminal. Writes "METER_PATH VALVES_PATH" into the file given as
# the first argument and serves until killed. Each reading takes about as
# long as it would at 9600 baud.
import math, os, select, sys, time, tty

def terminal():
    master, slave = os.openpty()
    tty.setraw(slave)
    return master, os.ttyname(slave), slave

meter, meter_path, meter_slave = terminal()
valves, valves_path, valves_slave = terminal()
with open(sys.argv[1] + ".tmp", "w") as f:
    f.write(f"{meter_path} {valves_path}\n")
os.rename(sys.argv[1] + ".tmp", sys.argv[1])

buffers = {meter: b"", valves: b""}
n = 0
while True:
    ready, _, _ = select.select([meter, valves], [], [], 1.0)
    for fd in ready:
        try:
            buffers[fd] += os.read(fd, 512)
        except OSError:
            continue
        while True:
            cut = min((i for i in (buffers[fd].find(b"\r"), buffers[fd].find(b"\n")) if i >= 0),
                      default=-1)
            if cut < 0:
                break
            line = buffers[fd][:cut].decode("latin-1")
            buffers[fd] = buffers[fd][cut + 1:]
            if fd == valves:
                answer = "00000008\n\r" if line == "ver" else ""
                os.write(fd, (line + "\n\r" + answer + ">").encode())
                continue
            if not line:
                continue
            if line == "*IDN?":
                reply = "KEITHLEY INSTRUMENTS INC.,MODEL 6487,4120331,A04"
            elif line == "SYST:ERR?":
                reply = '0,"No error"'
            elif line == "READ?":
                n += 1
                time.sleep(20 * 10 / 9600)
                reply = "%+.6E" % ((1.0 + 0.3 * math.sin(n / 50)) * 1e-7)
            else:
                continue
            os.write(fd, (reply + "\r").encode())
