// SPDX-License-Identifier: GPL-3.0-or-later
// velmor: the measurement program. Loads the instrument driver library
// (--driver PATH, else $VELMOR_DRIVER, else the one beside the program, else
// the installed one), makes the real seams, composes the program
// (app/program.h) and runs its window until it closes; a FILE given is
// opened at start-up as File > Open would.
#include <QApplication>
#include <QBuffer>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QScreen>
#include <QSessionManager>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/program.h"
#include "core/command_ids.h"
#include "desktop_start.h"
#include "files/ui/file_commands.h"
#include "files/ui/recent_files.h"
#include "files/ui/recovery_offer.h"
#include "measure/clock.h"
#include "measure/driver_library.h"
#include "measure/system_wall_clock.h"
#include "platform/dialog_runner.h"
#include "platform/export_file.h"
#include "platform/prompts.h"

int main(int argc, char* argv[]) {
    QElapsedTimer sinceStart;
    sinceStart.start();

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Velmor: flow-injection analysis with amperometric detection."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("FILE"), QStringLiteral("A measuring-data file (.vlm) to open at start-up."),
        QStringLiteral("[FILE]"));
    QCommandLineOption desktopOption(
        QStringLiteral("desktop"),
        QStringLiteral(
            "Work in the data directory ($VELMOR_DATA, else ~/.local/share/velmor), "
            "made on first use with the shipped nivral.ini (the desktop entry's start)."));
    QCommandLineOption driverOption(
        QStringLiteral("driver"),
        QStringLiteral("The instrument driver library to load (default: $VELMOR_DRIVER, else "
                       "libnivral.so beside the program, else the installed one)."),
        QStringLiteral("PATH"));
    QCommandLineOption timingOption(
        QStringLiteral("startup-time"),
        QStringLiteral("Print the milliseconds from start to the first painted window on stderr."));
    QCommandLineOption quitOption(QStringLiteral("quit-after-paint"),
                                  QStringLiteral("Quit as soon as the window has been painted."));
    QCommandLineOption screenshotOption(
        QStringLiteral("screenshot"),
        QStringLiteral(
            "After the first paint, save a picture of the whole screen to FILE and quit."),
        QStringLiteral("FILE"));
    QCommandLineOption screenshotRunOption(
        QStringLiteral("screenshot-run"),
        QStringLiteral("With --screenshot: press Run first and take the picture after SECONDS."),
        QStringLiteral("SECONDS"));
    parser.addOption(screenshotOption);
    parser.addOption(screenshotRunOption);
    parser.addOption(driverOption);
    parser.addOption(timingOption);
    parser.addOption(quitOption);
    parser.addOption(desktopOption);
    // The options and the version are printed without a display too (a
    // terminal over ssh): QApplication would abort for the want of one.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-h" || arg == "-?" || arg == "--help" || arg == "--help-all" || arg == "-v" ||
            arg == "--version") {
            QCoreApplication core(argc, argv);
            QCoreApplication::setApplicationName(QStringLiteral("velmor"));
            QCoreApplication::setApplicationVersion(QStringLiteral(VELMOR_VERSION));
            parser.process(core);  // prints the help or the version and ends the program
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELMOR"));
    QApplication::setApplicationVersion(QStringLiteral(VELMOR_VERSION));
    // No application display name: Qt would append it to every caption on the
    // desktop ("Hardware calibration — Velmor"), and the captions stand as given.
    QGuiApplication::setDesktopFileName(QStringLiteral(VELMOR_APP_ID));
    parser.process(app);

    // Qt's own dialogs and buttons follow the desktop's language; the
    // program's texts stay as they are.
    QTranslator qtTranslation;
    if (qtTranslation.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslation);

    // The file is named from where velmor was started, before --desktop
    // changes the directory.
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        std::cerr << "velmor: one file at a time; more were given\n";
        return 2;
    }
    const QString startFile = files.isEmpty() ? QString() : QFileInfo(files[0]).absoluteFilePath();
    if (parser.isSet(desktopOption)) {
        const QString error = velmor::enterDesktopDataDirectory();
        if (!error.isEmpty()) std::cerr << "velmor: " << error.toStdString() << "\n";
    }

    std::optional<std::string> driverPath;
    if (parser.isSet(driverOption)) driverPath = parser.value(driverOption).toStdString();
    velmor::DriverLibrary driver(velmor::DriverLibrary::resolvePath(driverPath));
    if (!driver.isLoaded()) std::cerr << "velmor: " << driver.errorText() << "\n";

    velmor::SteadyClock clock;
    driver.setClock(clock);
    velmor::SystemWallClock wallClock;
    velmor::QtPrompts prompts;
    velmor::QtDialogRunner dialogs;

    const bool timing = parser.isSet(timingOption);
    const bool quitAfterPaint = parser.isSet(quitOption);
    const QString screenshot = parser.value(screenshotOption);
    // A run for a picture or a start that quits at once is nothing to keep.
    const bool journal = !quitAfterPaint && screenshot.isEmpty();
    const std::string journalDirectory =
        journal ? velmor::desktopDataDirectory().toStdString() : std::string();
    velmor::Program program(velmor::ProgramSeams{
        driver, clock, wallClock, prompts, dialogs, QDir::currentPath().toStdString(),
        velmor::defaultRecentFilesPath(), journalDirectory});
    velmor::MeasurementWindow& window = program.window();
    const QString platform = QGuiApplication::platformName();
    const bool hasScreen =
        platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    if (const auto& err = program.session().configError()) {
        // velmor.ini exists but cannot be read: say where and why, and end.
        const std::string text =
            "Cannot read the configuration file " + err->path + ": " + err->reason;
        std::cerr << "velmor: " << text << "\n";
        // Without a screen (offscreen, minimal) nobody could press its OK.
        if (hasScreen)
            prompts.messageBox(nullptr, QString::fromStdString(text), QStringLiteral("Velmor"),
                               velmor::MessageIcon::Stop, velmor::MessageButtons::Ok);
        driver.clearClock();
        return 1;
    }

    window.onFirstPaint = [&] {
        if (timing)
            std::fprintf(stderr, "velmor: first paint after %lld ms\n",
                         static_cast<long long>(sinceStart.elapsed()));
        if (quitAfterPaint) QTimer::singleShot(0, &window, [&] { window.close(); });
        if (!screenshot.isEmpty()) {
            const double runSeconds = parser.value(screenshotRunOption).toDouble();
            if (runSeconds > 0) window.command(velmor::cmd::kRun);
            QTimer::singleShot(500 + int(runSeconds * 1000), &window, [&] {
                if (QScreen* screen = QGuiApplication::primaryScreen()) {
                    const QRect g = window.frameGeometry();
                    const QPixmap shot = screen->grabWindow(0, g.x(), g.y(), g.width(), g.height());
                    // Made whole in memory, then written as every file is.
                    QByteArray bytes;
                    QBuffer buffer(&bytes);
                    buffer.open(QIODevice::WriteOnly);
                    const QByteArray format = QFileInfo(screenshot).suffix().toLatin1();
                    if (!shot.save(&buffer, format.isEmpty() ? "PNG" : format.constData()))
                        std::cerr << "velmor: cannot save the screenshot\n";
                    else if (const auto err = velmor::saveExportBytes(screenshot, bytes))
                        std::cerr << "velmor: cannot save the screenshot: " << err->toStdString()
                                  << "\n";
                }
                // A picture, not a run to keep: stop first, since the reading
                // still in flight adds its sample (and marks the data changed)
                // when it is settled.
                program.session().discardRun();
                window.close();
            });
        }
    };
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&](QSessionManager& manager) { window.sessionEnding(manager); });

    window.show();
    if (!driver.isLoaded() && hasScreen && !quitAfterPaint && screenshot.isEmpty()) {
        // Started from the desktop nobody reads stderr: say in the window
        // why every module will be "not ready".
        QTimer::singleShot(0, &window, [&] {
            prompts.messageBox(&window, QString::fromStdString(driver.errorText()),
                               QStringLiteral("Velmor"), velmor::MessageIcon::Exclamation,
                               velmor::MessageButtons::Ok);
        });
    }
    // Runs left behind by a Velmor that died before they were saved; a box
    // needs a screen to be answered on, and is centred on the window once
    // the window is on it (its first paint). A file named on the command
    // line is opened after the offer.
    const auto startUp = [&] {
        if (journal && hasScreen)
            velmor::offerOrphanedRuns(program.session(), program.services(), journalDirectory);
        if (!startFile.isEmpty())
            program.session().openFile(QFile::encodeName(startFile).toStdString());
    };
    if (journal && hasScreen) {
        window.onFirstPaint = [&window, startUp, painted = window.onFirstPaint] {
            if (painted) painted();
            QTimer::singleShot(0, &window, startUp);
        };
    } else {
        QTimer::singleShot(0, &window, startUp);
    }
    const int rc = app.exec();
    driver.clearClock();
    return rc;
}
