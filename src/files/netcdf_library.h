// SPDX-License-Identifier: GPL-3.0-or-later
// The netCDF C library, loaded when an ANDI file is first written or read
// rather than when a program starts: it brings HDF5, curl and some forty
// more libraries that nothing else in Velmor needs. Its header gives the
// functions' types; only the functions the ANDI code calls are looked up.
#pragma once

#include <netcdf.h>
#include <netcdf_mem.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "files/andi_file.h"

namespace velmor {

// Every netCDF function the ANDI code calls, without its nc_ prefix.
#define VELMOR_NETCDF_FUNCTIONS(F) \
    F(inq_libvers)                 \
    F(strerror)                    \
    F(create_mem)                  \
    F(open_mem)                    \
    F(close_memio)                 \
    F(close)                       \
    F(enddef)                      \
    F(def_dim)                     \
    F(def_var)                     \
    F(put_att_text)                \
    F(put_att_float)               \
    F(put_var_float)               \
    F(inq_att)                     \
    F(get_att_text)                \
    F(inq_varid)                   \
    F(inq_var)                     \
    F(inq_dimlen)                  \
    F(get_var_double)              \
    F(get_var1_double)

// nc.put_att_text(...) calls nc_put_att_text(...) of the loaded library.
struct NetcdfLibrary {
#define VELMOR_NETCDF_MEMBER(name) decltype(&nc_##name) name = nullptr;
    VELMOR_NETCDF_FUNCTIONS(VELMOR_NETCDF_MEMBER)
#undef VELMOR_NETCDF_MEMBER
};

// The library's functions, or why it cannot be used, for a person:
// "ANDI files need the netCDF library (libnetcdf.so.19): <the loader's reason>".
using NetcdfLoad = std::variant<NetcdfLibrary, std::string>;

// The netCDF library Velmor was built with, by its SONAME. The first call
// (from any thread) loads it; later calls give the same answer. A library
// that was loaded stays loaded for the life of the process.
const NetcdfLoad& netcdfLibrary();

// Loads the library of that name and looks up every function above; one
// that lacks any of them is not used (and unloaded). netcdfLibrary() is
// this with the SONAME Velmor was built with.
NetcdfLoad loadNetcdfLibrary(const char* soname);

// The SONAME Velmor was built with ("libnetcdf.so.19").
const char* netcdfSoname();

// The ANDI coders of andi_file.h, asking `library` for the netCDF library
// once they know they need it (a file that is not netCDF, a run without
// samples never do); those of andi_file.h ask netcdfLibrary. When it
// cannot be loaded, its reason is the coder's.
using NetcdfLoader = const NetcdfLoad& (*)();
std::variant<std::vector<std::uint8_t>, std::string> encodeAndiFile(const AndiExport& run,
                                                                    NetcdfLoader library);
std::variant<ImportedRun, std::string> decodeAndiFile(std::string_view bytes,
                                                      const MethodParams& base,
                                                      const AndiImportOptions& options,
                                                      NetcdfLoader library);

}  // namespace velmor
