// SPDX-License-Identifier: GPL-3.0-or-later
// The one QApplication a GUI benchmark needs, made on first use (offscreen
// unless QT_QPA_PLATFORM says otherwise).
#pragma once

#include <QApplication>

namespace velmor::bench {

inline void ensureApp() {
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "velmor-bench";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
}

}  // namespace velmor::bench
