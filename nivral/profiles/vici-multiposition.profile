# VICI Valco multiposition selector valve on an electric actuator with the
# serial interface (universal EUH/EUD/EUT actuators in multiposition mode
# AM3, microelectric EMH/EMT selectors), RS-232 8N1, 9600 baud by default.
# Commands end with CR (the actuator's factory delimiter, DEL1); replies
# end with CR. GOn goes to position n by the shortest route, CP answers
# "CPnn", NP answers "NPnn" (the positions the actuator indexes). Leave
# the device ID off (ID*): with an ID every command needs it as a prefix.
[device]
description = VICI multiposition selector valve actuator (GOn / CP / NP)
terminator_out = CR
terminator_in = CR
echo = no
# A move across a 16-position valve takes well under 2 s.
timeout_ms = 2000
identify = CP
identity = CP*
[selector]
move = GO{value}
position = CP
positions = NP
