// The velmor program itself, started headless: it comes up and quits after
// its first paint, leaves no velmor.ini behind, and ends with an error (path
// and reason on stderr) when velmor.ini cannot be read.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct Result {
    int exitCode = -1;
    QString err;
};

Result runVelmor(const QString& dir, const QStringList& args, bool withScreen = true,
                 QString* out = nullptr) {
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
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VELMOR_BIN_DIR "/velmor"), args);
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
