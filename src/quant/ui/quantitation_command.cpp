// SPDX-License-Identifier: GPL-3.0-or-later
#include "quant/ui/quantitation_command.h"

#include "core/command_ids.h"
#include "platform/window_services.h"
#include "quant/ui/quantitation_window.h"
#include "report/peak_analysis.h"
#include "session/session.h"

namespace velmor {

QuantitationCommand::QuantitationCommand(Session& session, WindowServices& window)
    : session_(session), w_(window), source_(session) {
    timer_.setInterval(kFollowMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { follow(); });
    session_.addObserver(this);
}

// The main window owns the Quantitation window and normally destroys it
// first; one still there must not outlive the source it reads.
QuantitationCommand::~QuantitationCommand() {
    session_.removeObserver(this);
    delete window_.data();
}

bool QuantitationCommand::mayCloseDocument(bool closing) {
    // Unsaved table edits get their question before the run goes.
    QuantitationWindow* w = window();
    return !w || w->askSaveChanges(!closing);
}

QuantitationWindow* QuantitationCommand::window() const { return window_.data(); }

void QuantitationCommand::open() {
    if (!window_) window_ = new QuantitationWindow(source_, w_.prompts, w_.owner);
    window_->show();
    window_->raise();
    window_->activateWindow();
    timer_.start();
    // A window opened again may have missed changes while it was closed.
    follow(true);
}

void QuantitationCommand::follow(bool always) {
    // A closed window looks at nothing until it is opened again.
    if (!window_ || !window_->isVisible()) {
        timer_.stop();
        return;
    }
    Stamp now = stamp();
    if (!always && now == computed_) return;
    computed_ = std::move(now);
    window_->runChanged();
}

QuantitationCommand::Stamp QuantitationCommand::stamp() const {
    Stamp st;
    const auto points = source_.points();
    st.points = points.size();
    if (!points.empty()) {
        st.lastTime = points.back().time;
        st.lastCurrent = points.back().current;
    }
    st.shift = source_.currentShift();
    st.axis = source_.currentAxis();
    const PeakSettings settings = source_.reportSettings();
    st.peakWidth = settings.peakWidth;
    st.cutOffLevel = settings.cutOffLevel;
    st.heightMethod = settings.heightMethod;
    st.path = source_.dataFilePath();
    st.measuring = source_.measuring();
    return st;
}

std::unique_ptr<QuantitationCommand> installQuantitationCommand(Session& session,
                                                                WindowServices& window) {
    auto command = std::make_unique<QuantitationCommand>(session, window);
    QuantitationCommand* q = command.get();
    window.commands.set(cmd::kQuantitation, [q] { q->open(); });
    // Every other command may have changed the run, its axes or settings.
    window.events.afterCommand.push_back([q](int id) {
        if (id != cmd::kQuantitation) q->follow();
    });
    // A file loaded again under the same name may hold other samples.
    session.addFileUsedListener([q](const std::string&) { q->follow(true); });
    window.events.onClose.push_back([q] {
        if (QuantitationWindow* w = q->window()) w->close();
    });
    return command;
}

}  // namespace velmor
