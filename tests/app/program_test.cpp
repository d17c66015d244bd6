// SPDX-License-Identifier: GPL-3.0-or-later
// The velmor program itself, started headless: it comes up and quits after
// its first paint, leaves no velmor.ini behind, and ends with an error (path
// and reason on stderr) when velmor.ini cannot be read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "files/data_file.h"

namespace {

struct Result {
    int exitCode = -1;
    QString err;
};

Result runVelmor(const QString& dir, const QStringList& args, bool withScreen = true,
                 QString* out = nullptr, const QString& program = QStringLiteral("velmor"),
                 const QStringList& extraEnv = {}) {
    static int argc = 1;
    static char name[] = "program_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);  // never destroyed
    (void)app;
    QProcess p;
    p.setWorkingDirectory(dir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (withScreen) {
        env.insert("QT_QPA_PLATFORM", "offscreen");
    } else {
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(name);
    }
    env.insert("NIVRAL_OWNER_FILE", dir + "/owner");
    env.remove("VELMOR_DRIVER");
    // The recent files and the desktop start's data stay in the test's directory.
    env.insert("XDG_CONFIG_HOME", dir + "/config");
    env.insert("XDG_DATA_HOME", dir + "/data");
    env.remove("VELMOR_DATA");
    for (const QString& pair : extraEnv) env.insert(pair.section('=', 0, 0), pair.section('=', 1));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VELMOR_BIN_DIR "/") + program, args);
    Result r;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.err = QString::fromUtf8(p.readAllStandardError());
    if (out) *out = QString::fromUtf8(p.readAllStandardOutput());
    return r;
}

TEST(Program, StartsPaintsAndQuitsWithoutWritingVelmorIni) {
    QTemporaryDir dir;
    Result r = runVelmor(dir.path(), {"--startup-time", "--quit-after-paint"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("first paint after")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("velmor.ini")));
}

TEST(Program, AMissingDriverLibraryIsReportedButDoesNotStopTheProgram) {
    QTemporaryDir dir;
    Result r =
        runVelmor(dir.path(), {"--driver", dir.filePath("nowhere.so"), "--quit-after-paint"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(dir.filePath("nowhere.so"))) << r.err.toStdString();
}

TEST(Program, ListsItsOptionsWithoutADisplay) {
    QTemporaryDir dir;
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        QString out;
        Result r = runVelmor(dir.path(), {option}, false, &out);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(out.contains("--driver")) << out.toStdString();
    }
}

TEST(Program, BothProgramsPrintTheProjectVersionWithoutADisplay) {
    QTemporaryDir dir;
    for (const char* program : {"velmor", "velmor-tool"}) {
        SCOPED_TRACE(program);
        QString out;
        Result r = runVelmor(dir.path(), {"--version"}, false, &out, program);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(out.trimmed(), QStringLiteral("%1 " VELMOR_VERSION).arg(program));
    }
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The documentation's pictures: a screenshot taken during a run quits by
// itself, with the run stopped and the instrument released, and asks nothing
// (a reading still in flight at the moment of the picture included).
TEST(Program, AScreenshotDuringARunQuitsWithoutAQuestion) {
    QTemporaryDir dir;
    const QString shot = dir.filePath("shot.png");
    Result r = runVelmor(dir.path(), {"--screenshot", shot, "--screenshot-run", "1.2"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(shot));
    EXPECT_FALSE(readFile(dir.filePath("owner")).contains("Velmor"));
}

// The picture is written as every file is: a pipe of that name is not
// replaced by a regular file (nor waited on), and the failure is said.
TEST(Program, AScreenshotIsNeverWrittenIntoWhatIsNotAnOrdinaryFile) {
    QTemporaryDir dir;
    const QString shot = dir.filePath("shot.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(shot).constData(), 0600), 0);
    Result r = runVelmor(dir.path(), {"--screenshot", shot});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("cannot save the screenshot")) << r.err.toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(shot).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The desktop entry's start: into $VELMOR_DATA (else XDG_DATA_HOME/velmor),
// made with the shipped nivral.ini on first use; a file named relative to
// where velmor was started is still found, and opened (so it is listed
// among the recent files).
TEST(Program, ADesktopStartWorksInTheDataDirectoryAndOpensTheFile) {
    QTemporaryDir dir;
    velmor::PointCollection points;
    points.append({1.0, 1e-7});
    ASSERT_FALSE(velmor::writeDataFile(dir.filePath("run.vlm").toStdString(), points,
                                       velmor::MethodParams::defaults()));
    const QByteArray shipped = readFile(QStringLiteral(VELMOR_BIN_DIR "/nivral.ini"));
    ASSERT_FALSE(shipped.isEmpty());
    struct Case {
        const char* name;
        QStringList env;
        QString data;
    } cases[] = {
        {"VELMOR_DATA",
         {"VELMOR_DATA=" + dir.filePath("mine/velmor")},
         dir.filePath("mine/velmor")},
        {"XDG_DATA_HOME", {}, dir.filePath("data/velmor")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = runVelmor(dir.path(), {"--desktop", "--quit-after-paint", "run.vlm"}, true,
                             nullptr, "velmor", c.env);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(readFile(c.data + "/nivral.ini"), shipped);
        EXPECT_EQ(readFile(dir.filePath("config/velmor/recent-files")),
                  dir.filePath("run.vlm").toUtf8() + "\n");
        QFile::remove(dir.filePath("config/velmor/recent-files"));
    }
    // A nivral.ini of the user's own is left alone.
    QFile ini(dir.filePath("data/velmor/nivral.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[flow]\nseed=7\n");
    ini.close();
    Result r = runVelmor(dir.path(), {"--desktop", "--quit-after-paint"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readFile(dir.filePath("data/velmor/nivral.ini")), QByteArray("[flow]\nseed=7\n"));
    EXPECT_FALSE(QFile::exists(dir.filePath("velmor.ini")));
}

TEST(Program, AnUnreadableVelmorIniEndsTheProgramWithItsPath) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("velmor.ini");
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("short");
    }
    Result r = runVelmor(dir.path(), {"--quit-after-paint"});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(ini)) << r.err.toStdString();
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("short"));  // left as it was
}

}  // namespace
