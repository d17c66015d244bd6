// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/ui/spooler_check.h"

#include <cups/cups.h>

#include <QElapsedTimer>
#include <QThread>
#include <string>

namespace velmor {

namespace {

// The job of ours on `printer` with `title`, sent at or after `sentAt` (the
// newest if more than one); 0 when there is none.
int findSentJob(const std::string& printer, const std::string& title, std::time_t sentAt) {
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, printer.c_str(), 1, CUPS_WHICHJOBS_ALL);
    int id = 0;
    for (int i = 0; i < n; ++i) {
        // The spooler's clock counts whole seconds.
        if (jobs[i].title && title == jobs[i].title && jobs[i].creation_time + 1 >= sentAt &&
            jobs[i].id > id)
            id = jobs[i].id;
    }
    cupsFreeJobs(n, jobs);
    return id;
}

struct JobState {
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    QString reason;
};

// The job's state and the spooler's words for it.
std::optional<JobState> jobState(int id) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const std::string uri = "ipp://localhost/jobs/" + std::to_string(id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    static const char* const kWanted[] = {"job-state", "job-printer-state-message",
                                          "job-state-message", "job-state-reasons"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr,
                  kWanted);
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (!response) return std::nullopt;
    JobState s;
    if (ipp_attribute_t* a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM))
        s.state = ipp_jstate_t(ippGetInteger(a, 0));
    for (const char* name : {"job-printer-state-message", "job-state-message"}) {
        ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_TEXT);
        if (a && ippGetString(a, 0, nullptr) && *ippGetString(a, 0, nullptr)) {
            s.reason = QString::fromUtf8(ippGetString(a, 0, nullptr));
            break;
        }
    }
    if (s.reason.isEmpty()) {
        if (ipp_attribute_t* a = ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD)) {
            QStringList reasons;
            for (int i = 0; i < ippGetCount(a); ++i)
                reasons << QString::fromUtf8(ippGetString(a, i, nullptr));
            s.reason = reasons.join(QStringLiteral(", "));
        }
    }
    ippDelete(response);
    return s;
}

}  // namespace

std::optional<SpoolFailure> checkSentJob(const QString& printer, const QString& title,
                                         std::time_t sentAt, int watchMs,
                                         const std::function<bool()>& keepGoing) {
    // The sending was the last request made of the spooler on this thread,
    // so its answer is still the last error.
    if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        const char* why = cupsLastErrorString();
        return SpoolFailure{-1, why && *why ? QString::fromUtf8(why)
                                            : QStringLiteral("The print job was refused.")};
    }
    // A printer "name/instance" is the queue "name".
    const std::string queue = printer.section(u'/', 0, 0).toStdString();
    const int id = findSentJob(queue, title.toStdString(), sentAt);
    if (id == 0) return std::nullopt;
    QElapsedTimer watch;
    watch.start();
    for (;;) {
        const auto s = jobState(id);
        if (!s) return std::nullopt;
        if (s->state == IPP_JSTATE_ABORTED)
            return SpoolFailure{
                -1, s->reason.isEmpty() ? QStringLiteral("The print job was aborted.") : s->reason};
        if (s->state == IPP_JSTATE_CANCELED) return SpoolFailure{-3, s->reason};
        if (s->state == IPP_JSTATE_COMPLETED || watch.elapsed() >= watchMs) return std::nullopt;
        if (keepGoing && !keepGoing()) return std::nullopt;
        QThread::msleep(100);
    }
}

}  // namespace velmor
