// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/ui/recovery_offer.h"

#include <unistd.h>

#include <variant>

#include "core/message_answer.h"
#include "files/recovery_journal.h"
#include "platform/prompts.h"
#include "platform/window_services.h"
#include "session/session.h"

namespace velmor {

bool offerOrphanedRuns(Session& s, WindowServices& w, const std::string& directory) {
    for (const std::string& path : findOrphanedJournals(directory)) {
        auto read = readJournal(path);
        const auto* run = std::get_if<RecoveredRun>(&read);
        if (!run) continue;
        if (run->points.empty()) {
            // Killed before its first second: no sample to lose.
            ::unlink(path.c_str());
            continue;
        }
        const std::string text =
            restoreQuestion(run->stamps.date, run->stamps.time, run->points.size());
        MessageRequest request{w.widget(), QString::fromLatin1(text.c_str()),
                               QStringLiteral("Velmor"), MessageIcon::Question,
                               MessageButtons::YesNoDelete};
        switch (w.prompts().messageBox(request)) {
            case kAnswerYes:
                if (auto err = s.restoreRun(path)) {
                    w.prompts().messageBox(
                        w.widget(), QString::fromStdString("Cannot restore the run: " + *err),
                        QStringLiteral("Velmor"), MessageIcon::Exclamation, MessageButtons::Ok);
                    continue;
                }
                w.repaintGraph();
                return true;
            case kAnswerDelete:
                ::unlink(path.c_str());
                break;
            default:  // No, or the box closed: kept for later
                break;
        }
    }
    return false;
}

}  // namespace velmor
