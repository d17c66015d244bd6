// SPDX-License-Identifier: GPL-3.0-or-later
// Print jobs against a real spooler: a private print server of this test
// (its own directories and socket, so no printer of the machine is used or
// changed) with one queue whose device is a script that prints, fails, or
// whose queue rejects jobs. The report's job and the graph print must show
// the system's reason for a refused job and for a job that failed once it
// was accepted, and stay silent when the job printed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>

#include "../app/window_fakes.h"
#include "../session/arranged_session.h"
#include "measure/ui/measurement_window.h"
#include "platform/canvas.h"
#include "print/ui/print_system.h"
#include "print/ui/printer_job.h"

namespace velmor {
namespace {

const QString kServer = QStringLiteral("/usr/sbin/cupsd");

bool write(const QString& path, const QByteArray& text, bool executable = false) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(text);
    f.close();
    if (executable)
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                         QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                         QFileDevice::ExeOther);
    return true;
}

int run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(20000)) return -1;
    return p.exitCode();
}

// Device scripts: one that takes the page, one that fails as a jammed printer does.
const QByteArray kPrints =
    "#!/bin/sh\n[ $# -eq 0 ] && { echo 'direct lab \"Unknown\" \"Lab\"'; exit 0; }\n"
    "cat >/dev/null\nexit 0\n";
const QByteArray kJams =
    "#!/bin/sh\n[ $# -eq 0 ] && { echo 'direct jam \"Unknown\" \"Jam\"'; exit 0; }\n"
    "cat >/dev/null\necho 'ERROR: The printer reports a paper jam' >&2\nexit 1\n";

class Spooler : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::testApplication();
        if (!QFile::exists(kServer)) GTEST_FAIL() << "cupsd is not installed (cups-daemon)";
        ASSERT_TRUE(dir.isValid());
        const QString d = dir.path();
        for (const char* sub : {"root/ppd", "root/ssl", "spool/tmp", "cache", "state", "log",
                                "bin/backend", "bin/filter", "bin/daemon"})
            ASSERT_TRUE(QDir().mkpath(d + u'/' + QString::fromLatin1(sub)));
        socket = d + QStringLiteral("/sock");
        ASSERT_TRUE(write(d + QStringLiteral("/root/cupsd.conf"),
                          "LogLevel warn\nListen " + socket.toUtf8() +
                              "\nBrowsing Off\nDefaultAuthType None\n"
                              "<Location />\n Order allow,deny\n Allow all\n</Location>\n"
                              "<Policy default>\n <Limit All>\n  Order deny,allow\n </Limit>\n"
                              "</Policy>\n"));
        QByteArray files =
            "ServerRoot " + d.toUtf8() + "/root\nRequestRoot " + d.toUtf8() + "/spool\nCacheDir " +
            d.toUtf8() + "/cache\nStateDir " + d.toUtf8() + "/state\nErrorLog " + d.toUtf8() +
            "/log/error_log\nAccessLog " + d.toUtf8() + "/log/access_log\nPageLog " + d.toUtf8() +
            "/log/page_log\nServerBin " + d.toUtf8() + "/bin\nFileDevice Yes\nSandboxing relaxed\n";
        // As root the server works as the printing system's own user.
        if (::geteuid() == 0) files += "User lp\nGroup lp\nSystemGroup root\n";
        ASSERT_TRUE(write(d + QStringLiteral("/root/cups-files.conf"), files));
        // The server's own helpers (it starts devices through them) from the
        // system's installation, beside this test's devices.
        for (const char* sub : {"daemon", "filter"}) {
            const QDir system(QStringLiteral("/usr/lib/cups/") + QString::fromLatin1(sub));
            for (const QString& name : system.entryList(QDir::Files))
                QFile::link(system.filePath(name),
                            d + QStringLiteral("/bin/") + QString::fromLatin1(sub) + u'/' + name);
        }
        ASSERT_TRUE(write(d + QStringLiteral("/bin/backend/lab"), kPrints, true));
        ASSERT_TRUE(write(d + QStringLiteral("/bin/backend/jam"), kJams, true));
        // The server's user reads everything and writes its own directories
        // only: it refuses devices that others could change.
        run(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rX"), d});
        for (const char* sub : {"spool", "cache", "state", "log"})
            run(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rwX"),
                                          d + u'/' + QString::fromLatin1(sub)});

        server.start(kServer, {QStringLiteral("-f"), QStringLiteral("-c"),
                               d + QStringLiteral("/root/cupsd.conf"), QStringLiteral("-s"),
                               d + QStringLiteral("/root/cups-files.conf")});
        ASSERT_TRUE(server.waitForStarted(10000));
        ::setenv("CUPS_SERVER", socket.toUtf8().constData(), 1);
        for (int i = 0; i < 100 && !QFile::exists(socket); ++i) QThread::msleep(100);
        ASSERT_TRUE(QFile::exists(socket)) << "the print server did not start";
    }
    void TearDown() override {
        server.terminate();
        server.waitForFinished(10000);
    }
    void queue(const char* device, bool accepting = true) {
        ASSERT_EQ(run(QStringLiteral("lpadmin"),
                      {QStringLiteral("-p"), QStringLiteral("lab"), QStringLiteral("-E"),
                       QStringLiteral("-v"), QString::fromLatin1(device), QStringLiteral("-o"),
                       QStringLiteral("printer-error-policy=abort-job")}),
                  0);
        ASSERT_EQ(run(QStringLiteral("lpadmin"), {QStringLiteral("-d"), QStringLiteral("lab")}), 0);
        if (!accepting) {
            ASSERT_EQ(run(QStringLiteral("cupsreject"), {QStringLiteral("lab")}), 0);
        }
    }
    void printReport() {
        PrinterJob job(system, prompts, nullptr);
        job.startJob("Velmor report");
        job.canvas().fillRect(Rect{10, 10, 200, 200}, Qt::black);
        job.endPage();
        job.endJob();
    }

    QTemporaryDir dir;
    QString socket;
    QProcess server;
    QtPrintSystem system;
    ScriptedPrompts prompts;
};

TEST_F(Spooler, AReportJobTheQueueRejectsShowsTheSpoolersReason) {
    queue("lab:/", false);
    printReport();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.startsWith(QStringLiteral("General Printer Error\n\n")));
    EXPECT_TRUE(prompts.messages[0].text.contains(QStringLiteral("not accepting jobs")))
        << prompts.messages[0].text.toStdString();
}

TEST_F(Spooler, AReportJobThatFailsAfterItWasAcceptedShowsThePrintersReason) {
    queue("jam:/");
    printReport();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text,
              QStringLiteral("General Printer Error\n\nThe printer reports a paper jam"));
}

TEST_F(Spooler, AReportJobThatPrintsSaysNothing) {
    queue("lab:/");
    printReport();
    EXPECT_TRUE(prompts.messages.empty());
    // It really went through: the spooler lists it among the completed jobs.
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("completed"),
                                            QStringLiteral("-o"), QStringLiteral("lab")});
    ASSERT_TRUE(lpstat.waitForFinished(20000));
    EXPECT_TRUE(lpstat.readAllStandardOutput().startsWith("lab-1 "));
}

TEST_F(Spooler, TheGraphPrintReportsAJobThatFailed) {
    queue("jam:/");
    testing::WindowRig rig;
    auto w = rig.makeWindow();
    for (int t = 1; t < 50; ++t) arrange(w->session()).points().append(DataPoint{double(t), 1e-7});
    rig.prompts.printAnswers.push_back({true, {}});  // the default printer, as it is
    w->command(106);
    ASSERT_EQ(rig.prompts.messages.size(), 1u);
    EXPECT_EQ(rig.prompts.messages[0].text,
              QStringLiteral("General Printer Error\n\nThe printer reports a paper jam"));
}

}  // namespace
}  // namespace velmor
