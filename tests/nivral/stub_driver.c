// SPDX-License-Identifier: GPL-3.0-or-later
/* A minimal driver library of another vendor, for the loading tests: every
 * module present, fixed readings, no clock. Built in three variants. */
#include "nivral.h"

#ifndef STUB_VERSION
// A build can define STUB_VERSION itself to get a library that reports another interface version.
#define STUB_VERSION NIVRAL_INTERFACE_VERSION
#endif

// The argument is a flag, not the number to encode: nonzero gives 11.0, and 0 leaves the six zero
// bytes, which are 0.0 in this format.
static nivral_real6 real6(int eleven) {
    /* 11.0 = 1.375 * 2^3: exponent 3 + 129 = 132, fraction 0.375 * 2^39. */
    nivral_real6 r = {{0, 0, 0, 0, 0, 0}};
    if (eleven) {
        r.bytes[0] = 132;
        // 0.375 * 2^39 is 3 * 2^36, so bits 4 and 5 of the top byte are set. Its bit 7, the sign,
        // stays clear.
        r.bytes[5] = 0x30;
    }
    return r;
}

const char* nivral_driver_name(void) { return "Stub driver"; }
int nivral_interface_version(void) { return STUB_VERSION; }

nivral_real6 QueryModule(uint16_t address, nivral_real6 code) {
    (void)address;
    (void)code;
    return real6(1);
}
void SetModuleParameter(uint16_t address, nivral_real6 value) {
    (void)address;
    (void)value;
}
void GetDriverText(uint16_t item, nivral_real6 argument, char* text, size_t size) {
    (void)item;
    (void)argument;
    if (size > 0) text[0] = '\0';
}
void SetDriverText(uint16_t item, const char* text, char* result, size_t size) {
    (void)item;
    (void)text;
    // The result buffer is optional: nothing is written when it is null or has no room.
    if (result && size > 0) result[0] = '\0';
}
#ifndef STUB_OMIT_READ
// With STUB_OMIT_READ defined the library lacks this one function.
nivral_real6 ReadModuleValue(uint16_t address) {
    (void)address;
    return real6(0);
}
#endif
void WriteModuleValue(uint16_t address, nivral_real6 value) {
    (void)address;
    (void)value;
}
void WriteModuleByte(uint16_t address, uint8_t value) {
    (void)address;
    (void)value;
}
void ReloadDriverSettings(void) {}
