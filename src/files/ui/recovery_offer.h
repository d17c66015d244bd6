// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up offer of the runs that died before they were saved: each
// recovery journal in the data directory whose process is gone is offered
// with "Yes" (restore it as an unsaved run), "No" (keep it for later) and
// "Delete" (remove it, once the user confirmed it). After a run is restored
// the others stay for later.
#pragma once

#include <string>

namespace velmor {

class Session;
class WindowServices;

// Offers every orphaned journal of `directory`; true when a run was restored.
bool offerOrphanedRuns(Session& s, WindowServices& w, const std::string& directory);

}  // namespace velmor
