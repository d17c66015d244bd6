// SPDX-License-Identifier: GPL-3.0-or-later
// A second program for the ownership tests: loads the driver library given
// as the first argument through DriverLibrary and carries out the commands
// that follow, printing one line per query:
//   owner            -> "owner=<text>"
//   claim=<text>     SetDriverText(2, text)     release    SetDriverText(2, "")
//   dac=<volts>      WriteModuleValue(27, v)    readdac    -> "dac=<volts>"
//   valves=<n>       WriteModuleByte(25, n)     readvalves -> "valves=<n>"
//   fullscale=<v>    SetModuleParameter(46, v)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "measure/driver_library.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    velmor::DriverLibrary d(argv[1]);
    if (!d.isLoaded()) {
        std::fprintf(stderr, "%s\n", d.errorText().c_str());
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto eq = arg.find('=');
        const std::string cmd = arg.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : arg.substr(eq + 1);
        if (cmd == "owner")
            std::printf("owner=%s\n", d.getDriverText(2, 0.0).c_str());
        else if (cmd == "claim")
            d.setDriverText(2, value);
        else if (cmd == "release")
            d.setDriverText(2, "");
        else if (cmd == "dac")
            d.writeModuleValue(27, std::atof(value.c_str()));
        else if (cmd == "readdac")
            std::printf("dac=%g\n", d.readModuleValue(27));
        else if (cmd == "valves")
            d.writeModuleByte(25, static_cast<std::uint8_t>(std::atoi(value.c_str())));
        else if (cmd == "readvalves")
            std::printf("valves=%g\n", d.readModuleValue(25));
        else if (cmd == "fullscale")
            d.setModuleParameter(46, std::atof(value.c_str()));
        else
            return 2;
    }
    return 0;
}
