// SPDX-License-Identifier: GPL-3.0-or-later
// What the system's print spooler says of a document just sent to a
// printer: the job was refused, or it failed (or was cancelled) soon after
// it was accepted. Qt hands the document to the spooler without looking at
// the answer, so the print code asks afterwards.
#pragma once

#include <QString>
#include <ctime>
#include <functional>
#include <optional>

namespace velmor {

struct SpoolFailure {
    int status = -1;  // kPrintError, or kPrintUserAbort for a job cancelled in the spooler
    QString reason;   // the system's own words
};

// The check the spooler is asked for after a document titled `title` was
// sent to `printer` at or after `sentAt`: a refusal is read from the
// spooler's answer to the sending; an accepted job is watched for up to
// `watchMs` milliseconds (calling `keepGoing` between looks, which pumps the
// event queue; false stops watching), until it is done, failed or cancelled.
// Nothing when it was accepted and has not failed, or when no spooler can be
// asked.
std::optional<SpoolFailure> checkSentJob(const QString& printer, const QString& title,
                                         std::time_t sentAt, int watchMs,
                                         const std::function<bool()>& keepGoing);

}  // namespace velmor
