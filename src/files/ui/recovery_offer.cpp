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

namespace {

std::string deleteQuestion(const RecoveredRun& run) {
    const std::string which =
        run.headerLost ? std::string("the unsaved run")
                       : "the unsaved run from " + run.stamps.date + " " + run.stamps.time;
    return "Delete " + which + " with " + std::to_string(run.points.size()) +
           " points? It cannot be restored afterwards.";
}

}  // namespace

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
        const std::string text = restoreQuestion(*run);
        MessageRequest request{w.owner, QString::fromLatin1(text.c_str()), QStringLiteral("Velmor"),
                               MessageIcon::Question, MessageButtons::YesNoDelete};
        // Delete cannot be undone: it is asked once more (default No), and
        // No there brings the offer back.
        int answer = kAnswerDelete;
        while (answer == kAnswerDelete) {
            answer = w.prompts.messageBox(request);
            if (answer != kAnswerDelete) break;
            const std::string confirm = deleteQuestion(*run);
            MessageRequest sure{w.owner, QString::fromLatin1(confirm.c_str()),
                                QStringLiteral("Velmor"), MessageIcon::Exclamation,
                                MessageButtons::YesNo};
            sure.noIsDefault = true;
            if (w.prompts.messageBox(sure) == kAnswerYes) break;
        }
        switch (answer) {
            case kAnswerYes:
                if (auto err = s.restoreRun(path)) {
                    w.prompts.messageBox(
                        w.owner, QString::fromStdString("Cannot restore the run: " + *err),
                        QStringLiteral("Velmor"), MessageIcon::Exclamation, MessageButtons::Ok);
                    continue;
                }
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
