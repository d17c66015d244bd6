// SPDX-License-Identifier: GPL-3.0-or-later
/* nivral.h: the C interface of an instrument driver library for Velmor.
 *
 * Velmor loads one driver library at start-up with dlopen() (by default
 * libnivral.so beside the program, the simulated instrument; another one when
 * VELMOR_DRIVER or the option --driver names its path) and resolves the
 * symbols below by name. A vendor's drop-in library exports the same symbols
 * with C linkage and the same signatures; nothing else is required.
 *
 * Required symbols: the eight operations (QueryModule ... ReloadDriverSettings),
 * nivral_driver_name and nivral_interface_version. A library lacking any of
 * them is not used: Velmor then reports every module as not ready.
 * Optional symbols: nivral_set_clock, nivral_last_fault, nivral_last_notice.
 *
 * Values
 *   - Reals cross the interface as nivral_real6, six bytes passed by value:
 *     byte 0 is the exponent biased by 129 (0 means the value 0), bytes 1..5
 *     the 39-bit fraction from lowest to highest byte with an implied leading
 *     1, bit 7 of byte 5 the sign. value = (-1)^sign * 2^(byte0 - 129) *
 *     (1 + fraction / 2^39).
 *   - Addresses and text items are 16-bit unsigned.
 *   - Texts are zero-terminated single-byte text (Windows-1252), at most
 *     NIVRAL_TEXT_MAX characters. A text result is written into the caller's
 *     buffer of `size` bytes (always zero-terminated, cut to size - 1); the
 *     buffer may be NULL when size is 0.
 *
 * Addresses: 21 current meter, 24 timer module, 25 valve controller, 26
 * sample selector (optional), 27 DAC (output voltage). Parameter addresses: 40 (current meter set-up, Velmor
 * sends 21.0), 44 (current range of the meter, amperes), 46 (full scale of
 * the DAC, volts).
 *
 * What Velmor relies on
 *   QueryModule(a, 5.0)          11.0 when module a is present and ready;
 *                                any other answer means not ready.
 *   GetDriverText(1, a)          the name of module a.
 *   GetDriverText(2, 0.0)        the owner text; empty when nobody owns the
 *                                instrument. The owner is machine-wide.
 *   SetDriverText(2, "Velmor")   claims the instrument; SetDriverText(2, "")
 *                                releases it. The result is the owner text
 *                                after the call (Velmor does not use it).
 *   WriteModuleByte(21, 0)       starts one conversion of the current meter;
 *   ReadModuleValue(21)          then returns that reading in amperes
 *                                (waiting for the conversion to end).
 *   WriteModuleByte(25, pattern) sets the valves, bit 0 = valve 1.
 *   WriteModuleValue(27, volts)  sets the DAC output; 0.0 switches it off.
 *   QueryModule(26, 7.0)         the number of positions of the sample
 *                                selector (a sequence's table is checked
 *                                against it before the first injection).
 *   WriteModuleValue(26, n)      moves the sample selector to position n
 *                                (1 .. the number of positions).
 *   SetModuleParameter(p, v)     configures the modules (p = 40, 44, 46).
 *   ReloadDriverSettings()       reads the library's calibration file again.
 * Every call is synchronous. Velmor keeps no handle and checks no status
 * apart from the presence answer and the owner text.
 *
 * The clock (optional)
 *   nivral_set_clock(context, now_ms, advance_ms) makes the caller's clock the
 *   library's time base: now_ms(context) is milliseconds since an arbitrary
 *   start. advance_ms is non-NULL only for a virtual clock (tests, headless
 *   runs): the library then never sleeps but moves that clock on by the
 *   conversion time, at least 1 ms per conversion, so a reading loop that
 *   runs "until the clock has moved on" always ends. With advance_ms NULL the
 *   library waits in real time. now_ms NULL gives the library its own real
 *   clock back. A library without this symbol simply runs on real time.
 *
 * Faults (optional)
 *   nivral_last_fault(address, text, size) gives the fault of module
 *   `address` that has not been given yet: 1 and one line naming the module,
 *   its port and the reason (e.g. "current meter on serial:/dev/ttyUSB0: no
 *   answer within 1000 ms"), else 0 and an empty text. A reading that failed
 *   returns 0.0 from ReadModuleValue and leaves its fault here, so a caller
 *   that asks after each reading never stores a failed one. A library
 *   without this symbol has no faults to give.
 *   nivral_last_notice(address, text, size) gives, the same way, what the
 *   user should know about module `address` that is no fault: a reading
 *   beyond the meter's range, stored as the range's full scale with its
 *   sign, once per run (from the owner's claim on), e.g. "current meter on
 *   serial:/dev/ttyUSB0: a reading beyond the range (+9.9E37), stored as
 *   the full scale 2e-06 A". The run goes on. A library without this symbol
 *   has nothing to give; a library whose caller never asks says it on
 *   stderr itself.
 *
 * More module texts (devices)
 *   GetDriverText(3, a) the port of module a as nivral.ini writes it,
 *   GetDriverText(4, a) its profile, GetDriverText(5, a) the identity its
 *   device answered, GetDriverText(6, a) why it is not ready or its last
 *   fault; empty where there is nothing (and always for the simulator).
 *
 * Threads: the simulated library serialises all calls with one internal
 * lock and calls the clock callbacks with that lock held, so a callback must
 * not call back into the library. With kind=devices in nivral.ini each
 * connection has its own thread: writes return at once, ReadModuleValue(21)
 * and QueryModule wait (each exchange at most 2 s); WriteModuleValue(26, n)
 * hands the move to the selector's thread, which asks the position until it
 * is n (within the profile's timeout; else the fault of module 26); without
 * a [selector] in nivral.ini there is no sample selector. ReloadDriverSettings
 * must not run while another thread is inside the library.
 */
#ifndef NIVRAL_H
#define NIVRAL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(NIVRAL_BUILDING)
#define NIVRAL_API __attribute__((visibility("default")))
#else
#define NIVRAL_API
#endif

/* The interface version described here. A caller refuses another version. */
#define NIVRAL_INTERFACE_VERSION 1
/* The longest text (without its terminating zero). */
#define NIVRAL_TEXT_MAX 255

typedef struct nivral_real6 {
    uint8_t bytes[6];
} nivral_real6;

typedef int64_t (*nivral_now_ms_fn)(void* context);
typedef void (*nivral_advance_ms_fn)(void* context, int64_t ms);

/* A short name of the driver, e.g. "NIVRAL simulator". */
NIVRAL_API const char* nivral_driver_name(void);
/* NIVRAL_INTERFACE_VERSION of the header the library was built with. */
NIVRAL_API int nivral_interface_version(void);
/* Optional; see "The clock" above. */
NIVRAL_API void nivral_set_clock(void* context, nivral_now_ms_fn now_ms,
                                 nivral_advance_ms_fn advance_ms);
/* Optional; see "Faults" above. */
NIVRAL_API int nivral_last_fault(uint16_t address, char* text, size_t size);
/* Optional; see "Faults" above. */
NIVRAL_API int nivral_last_notice(uint16_t address, char* text, size_t size);

NIVRAL_API nivral_real6 QueryModule(uint16_t address, nivral_real6 code);
NIVRAL_API void SetModuleParameter(uint16_t address, nivral_real6 value);
NIVRAL_API void GetDriverText(uint16_t item, nivral_real6 argument, char* text, size_t size);
NIVRAL_API void SetDriverText(uint16_t item, const char* text, char* result, size_t size);
NIVRAL_API nivral_real6 ReadModuleValue(uint16_t address);
NIVRAL_API void WriteModuleValue(uint16_t address, nivral_real6 value);
NIVRAL_API void WriteModuleByte(uint16_t address, uint8_t value);
NIVRAL_API void ReloadDriverSettings(void);

#ifdef __cplusplus
}
#endif

#endif /* NIVRAL_H */
