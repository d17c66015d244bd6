# Numato Lab USB relay boards (2, 4, 8 or 16 relays; a USB CDC serial
# port, any baud rate). The board echoes each character it receives and
# ends every answer with the prompt ">". Valve k is relay k-1; nivral.ini's
# [valves] relays= gives the board's width (default 8), and so the hex
# digits of writeall (2 up to 8 relays, 4 for 16).
[device]
description = Numato Lab USB relay board
terminator_out = CR
terminator_in = CR
echo = yes
prompt = >
timeout_ms = 500
identify = ver
identity = *
[valves]
pattern = relay writeall {hex}
