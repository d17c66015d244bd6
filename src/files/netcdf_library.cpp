// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/netcdf_library.h"

#include <dlfcn.h>

#include <mutex>

#ifndef VELMOR_NETCDF_SONAME
#error "VELMOR_NETCDF_SONAME names the netCDF library to load (CMakeLists.txt)"
#endif

namespace velmor {

namespace {

std::string cannotLoad(const char* soname) {
    const char* reason = dlerror();
    return std::string("ANDI files need the netCDF library (") + soname +
           "): " + (reason ? reason : "it cannot be loaded");
}

template <typename Fn>
bool lookUp(void* handle, const char* name, Fn& function) {
    function = reinterpret_cast<Fn>(dlsym(handle, name));
    return function != nullptr;
}

}  // namespace

const char* netcdfSoname() { return VELMOR_NETCDF_SONAME; }

NetcdfLoad loadNetcdfLibrary(const char* soname) {
    // Lazy binding, as when the library was linked: binding the forty
    // libraries it brings at once costs a write or read of a file about 1 ms.
    void* handle = dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
    if (!handle) return cannotLoad(soname);
    NetcdfLibrary nc;
#define VELMOR_NETCDF_LOOK_UP(name)              \
    if (!lookUp(handle, "nc_" #name, nc.name)) { \
        std::string why = cannotLoad(soname);    \
        dlclose(handle);                         \
        return why;                              \
    }
    VELMOR_NETCDF_FUNCTIONS(VELMOR_NETCDF_LOOK_UP)
#undef VELMOR_NETCDF_LOOK_UP
    return nc;
}

const NetcdfLoad& netcdfLibrary() {
    static std::once_flag once;
    static NetcdfLoad loaded;
    std::call_once(once, [] { loaded = loadNetcdfLibrary(netcdfSoname()); });
    return loaded;
}

}  // namespace velmor
