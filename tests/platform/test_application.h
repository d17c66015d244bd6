// SPDX-License-Identifier: GPL-3.0-or-later
// The one QApplication of a platform test program, made on first use and
// never destroyed (Qt's own globals go first at exit).
#pragma once

#include <QApplication>

namespace velmor::testing {

inline QApplication& platformTestApp() {
    static int argc = 1;
    static char name[] = "platform_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace velmor::testing
