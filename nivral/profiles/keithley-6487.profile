# Keithley 6487 picoammeter with voltage source, on its RS-232 port
# (or a GPIB or USB adapter that passes the same text). The current meter
# and the DAC of the same instrument share one port; set its RS-232
# terminator to CR on the front panel (COMMUNICATION > RS-232 > TERM) or
# let it be LF: replies ending in CR, LF or CR LF are all understood.
[device]
description = Keithley 6487 picoammeter / voltage source
terminator_out = CR
terminator_in = CR
echo = no
timeout_ms = 1000
identify = *IDN?
identity = KEITHLEY INSTRUMENTS INC.,MODEL 6487*
# Readings carry only the reading element (no unit suffix, no timestamp).
setup = FORM:ELEM READ
error_query = SYST:ERR?
error_none = 0,*
[meter]
# Zero check off, or every reading is the input shorted.
setup = SYST:ZCH OFF
setup = CURR:RANG:AUTO OFF
ranges = 2e-9 2e-8 2e-7 2e-6 2e-5 2e-4 2e-3 2e-2
range = CURR:RANG {value}
read = READ?
# Present only when FORM:ELEM asks for the UNITs element; taken off then.
unit = A
overflow = 9.9e37
[dac]
# The 50 and 500 V ranges need the interlock closed; the range is sent
# before the voltage, which may not exceed it.
ranges = 10 50 500
range = SOUR:VOLT:RANG {value}
set = SOUR:VOLT {value}
on = SOUR:VOLT:STAT ON
off = SOUR:VOLT:STAT OFF
