// SPDX-License-Identifier: GPL-3.0-or-later
// A test arranges the document it starts from (samples, a method, the
// saved and untitled flags, the axes) directly, without the operations a
// user would go through; what a test checks still goes through those.
#pragma once

#include "session/session.h"

namespace velmor {

struct ArrangedSession {
    Session& session;

    Configuration& configuration() { return session.config_; }
    MethodParams& method() { return session.config_.method; }
    GlobalSettings& settings() { return session.config_.settings; }
    AxisRange& timeAxis() { return session.timeAxis_; }
    AxisRange& currentAxis() { return session.currentAxis_; }
    PointCollection& points() { return session.points_; }
    ValveProgram& valveProgram() { return session.valveProgram_; }
    bool& dataModified() { return session.dataModified_; }
    bool& untitled() { return session.untitled_; }
    DataFileName& dataFile() { return session.dataFile_; }
    // The state that follows from the working method (ApplyMethodParams).
    void applyMethodParams() { session.applyMethodParams(); }
    // The sampling timer follows a changed period.
    void applyPeriod() { session.applyPeriod(); }
    // The steps of LoadDataFile once a measuring-data file was read.
    void takeDataFile(DataFileContents contents, const std::string& caption) {
        session.takeDataFile(std::move(contents), caption, false);
    }
};

inline ArrangedSession arrange(Session& session) { return ArrangedSession{session}; }

}  // namespace velmor
