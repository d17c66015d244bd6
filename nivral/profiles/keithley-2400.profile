# Keithley 2400 SourceMeter as a voltage source that measures the current
# through the electrodes, on its RS-232 port. Set the RS-232 terminator to
# CR on the front panel (MENU > COMMUNICATION > RS-232 > TERMINATOR) or
# leave LF: replies ending in CR, LF or CR LF are all understood.
[device]
description = Keithley 2400 SourceMeter (voltage source, current measure)
terminator_out = CR
terminator_in = CR
echo = no
timeout_ms = 1000
identify = *IDN?
identity = KEITHLEY INSTRUMENTS INC.,MODEL 24*
setup = :SOUR:FUNC VOLT
setup = :SOUR:VOLT:MODE FIXED
setup = :SENS:FUNC "CURR"
setup = :FORM:ELEM CURR
error_query = :SYST:ERR?
error_none = 0,*
[meter]
setup = :SENS:CURR:RANG:AUTO OFF
ranges = 1e-6 1e-5 1e-4 1e-3 1e-2 1e-1 1
range = :SENS:CURR:RANG {value}
# :MEAS:CURR? configures the measurement before each reading; with a
# fixed range, READ? is the faster query.
read = :MEAS:CURR?
unit = A
overflow = 9.9e37
[dac]
ranges = 0.2 2 20 200
range = :SOUR:VOLT:RANG {value}
set = :SOUR:VOLT:LEV {value}
on = :OUTP ON
off = :OUTP OFF
