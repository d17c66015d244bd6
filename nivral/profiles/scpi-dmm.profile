# A SCPI multimeter reading the current output of a potentiostat as DC
# volts; nivral.ini's [meter] amperes_per_volt gives the potentiostat's
# current per volt of its output. Over USBTMC (usbtmc:/dev/usbtmc0), a LAN
# socket (tcp:HOST:5025) or RS-232.
[device]
description = SCPI multimeter (DC volts of a potentiostat's current output)
terminator_out = LF
terminator_in = LF
echo = no
timeout_ms = 2000
identify = *IDN?
identity = *
error_query = SYST:ERR?
error_none = +0,*
[meter]
read = MEAS:VOLT:DC?
unit = VDC
overflow = 9.9e37
scale = amperes_per_volt
