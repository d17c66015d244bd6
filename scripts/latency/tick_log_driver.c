// SPDX-License-Identifier: GPL-3.0-or-later
/* A driver library for measuring: it forwards every operation to the real
 * driver library named by TICK_LOG_REAL and writes to TICK_LOG_FILE the
 * monotonic time at which each sampling tick starts reading the meter (the
 * first reading after the tick sets the current range), one line of
 * nanoseconds each. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "nivral.h"

static void* real;
static FILE* out;
static int rangeSet; /* a tick set the range; its first reading is logged */

#define REAL(name) ((__typeof__(&name))resolve(#name))

static void* resolve(const char* name) {
    if (!real) {
        const char* path = getenv("TICK_LOG_REAL");
        real = path ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : NULL;
        if (!real) {
            fprintf(stderr, "tick_log_driver: cannot load TICK_LOG_REAL\n");
            abort();
        }
        const char* log = getenv("TICK_LOG_FILE");
        out = log ? fopen(log, "w") : NULL;
    }
    return dlsym(real, name);
}

const char* nivral_driver_name(void) { return REAL(nivral_driver_name)(); }
int nivral_interface_version(void) { return REAL(nivral_interface_version)(); }
void nivral_set_clock(void* context, nivral_now_ms_fn now_ms, nivral_advance_ms_fn advance_ms) {
    __typeof__(&nivral_set_clock) f = REAL(nivral_set_clock);
    if (f) f(context, now_ms, advance_ms);
}
nivral_real6 QueryModule(uint16_t address, nivral_real6 code) {
    return REAL(QueryModule)(address, code);
}
void SetModuleParameter(uint16_t address, nivral_real6 value) {
    REAL(SetModuleParameter)(address, value);
    if (address == 44) __atomic_store_n(&rangeSet, 1, __ATOMIC_SEQ_CST);
}
void GetDriverText(uint16_t item, nivral_real6 argument, char* text, size_t size) {
    REAL(GetDriverText)(item, argument, text, size);
}
void SetDriverText(uint16_t item, const char* text, char* result, size_t size) {
    REAL(SetDriverText)(item, text, result, size);
}
nivral_real6 ReadModuleValue(uint16_t address) {
    __typeof__(&ReadModuleValue) f = REAL(ReadModuleValue);
    if (out && __atomic_exchange_n(&rangeSet, 0, __ATOMIC_SEQ_CST)) {
        struct timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        fprintf(out, "%lld\n", (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec);
        fflush(out);
    }
    return f(address);
}
void WriteModuleValue(uint16_t address, nivral_real6 value) {
    REAL(WriteModuleValue)(address, value);
}
void WriteModuleByte(uint16_t address, uint8_t value) { REAL(WriteModuleByte)(address, value); }
void ReloadDriverSettings(void) { REAL(ReloadDriverSettings)(); }
