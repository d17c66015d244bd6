// SPDX-License-Identifier: GPL-3.0-or-later
// Files from outside the Open dialog: a file named on the command line, one
// dropped on the window and one chosen from File > Recent files are opened
// exactly as Open opens them; the recent-files list and its submenu; the
// standard keys of the file commands.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "../app/window_fakes.h"
#include "../core/writerless_fifo.h"
#include "../session/arranged_session.h"
#include "core/command_ids.h"
#include "files/data_file.h"
#include "files/ui/file_commands.h"
#include "files/ui/file_drop.h"
#include "files/ui/recent_files.h"
#include "test_dir.h"

using namespace velmor;
using namespace velmor::testing;

namespace {

constexpr int kOpen = 102, kSaveAs = 104;

QString q(const std::string& s) { return QString::fromStdString(s); }

class OutsideFiles : public ::testing::Test {
  protected:
    void SetUp() override { w = rig.makeWindow(); }
    std::string file(const std::string& name) const { return rig.path() + "/" + name; }
    // A file of `n` samples with a description line of its own.
    std::string makeFile(const std::string& name, int n, const std::string& line) {
        PointCollection points;
        for (int i = 0; i < n; ++i) points.append({roundReal6(0.5 * i), roundReal6(1e-8 * i)});
        MethodParams method = MethodParams::defaults();
        method.setDescriptionLine(1, line);
        EXPECT_FALSE(writeDataFile(file(name), points, method));
        return file(name);
    }
    void save(const std::string& name) {
        rig.prompts.saveAnswers.push_back(ScriptedPrompts::accept(q(file(name)), 1));
        w->command(kSaveAs);
    }
    struct Seen {
        std::size_t points;
        std::string line;
        QString caption;
        std::string dataDirectory;
        std::vector<std::string> messages;
        bool untitled;
    };
    Seen seen() const {
        Seen s{w->session().points().size(),
               w->session().method().descriptionLine(1),
               w->windowTitle(),
               w->session().settings().dataDirectory(),
               {},
               w->session().untitled()};
        for (const auto& m : rig.prompts.messages) s.messages.push_back(m.text.toStdString());
        return s;
    }

    WindowRig rig;
    std::unique_ptr<MeasurementWindow> w;
};

void expectSame(const char* how, const auto& a, const auto& b) {
    EXPECT_EQ(a.points, b.points) << how;
    EXPECT_EQ(a.line, b.line) << how;
    EXPECT_EQ(a.caption, b.caption) << how;
    EXPECT_EQ(a.dataDirectory, b.dataDirectory) << how;
    EXPECT_EQ(a.messages, b.messages) << how;
    EXPECT_EQ(a.untitled, b.untitled) << how;
}

// The command line and the Open dialog end in the same state, for a good
// file and for a damaged one (the same message; the window starts empty).
TEST_F(OutsideFiles, ANamedFileOpensAsTheOpenDialogWould) {
    QDir(q(rig.path())).mkdir("sub");
    const std::string good = makeFile("sub/good.vlm", 5, "from the file");
    const std::string bad = file("sub/bad.vlm");
    writeAll(bad, "not a measuring-data file at all");
    for (const std::string& path : {good, bad}) {
        WindowRig dialogRig;
        auto viaDialog = dialogRig.makeWindow();
        dialogRig.prompts.openAnswers.push_back(ScriptedPrompts::accept(q(path)));
        viaDialog->command(kOpen);

        w = rig.makeWindow();
        rig.prompts.messages.clear();
        const bool loaded = w->session().openFile(path);
        EXPECT_EQ(loaded, path == good);
        EXPECT_TRUE(rig.prompts.openRequests.empty()) << "no dialog";
        Seen expected{viaDialog->session().points().size(),
                      viaDialog->session().method().descriptionLine(1),
                      viaDialog->windowTitle(),
                      viaDialog->session().settings().dataDirectory(),
                      {},
                      viaDialog->session().untitled()};
        for (const auto& m : dialogRig.prompts.messages)
            expected.messages.push_back(m.text.toStdString());
        expectSame(path.c_str(), seen(), expected);
    }
    EXPECT_EQ(seen().messages.size(), 1u);
    EXPECT_NE(seen().messages[0].find("not a measuring-data file"), std::string::npos);
    EXPECT_EQ(w->windowTitle(), "Velmor");
}

TEST_F(OutsideFiles, UnsavedDataAreAskedAboutFirst) {
    const std::string path = makeFile("next.vlm", 3, "next");
    arrange(w->session()).points().append({1, 1});
    arrange(w->session()).dataModified() = true;
    rig.prompts.messageAnswers.push_back(kAnswerCancel);
    EXPECT_FALSE(w->session().openFile(path));
    EXPECT_EQ(w->session().points().size(), 1u) << "Cancel keeps the data";
    rig.prompts.messageAnswers.push_back(kAnswerNo);
    EXPECT_TRUE(w->session().openFile(path));
    EXPECT_EQ(w->session().points().size(), 3u);
    EXPECT_EQ(rig.prompts.messages.size(), 2u);
}

TEST_F(OutsideFiles, ADroppedDataFileIsOpenedOthersAreRefused) {
    const std::string path = makeFile("Dropped.VLM", 4, "dropped");
    writeAll(file("notes.txt"), "text");
    auto drop = [&](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(w.get(), &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.get(), &dropped);
        QCoreApplication::processEvents();  // the open follows the drop
        return dropped.isAccepted();
    };
    EXPECT_TRUE(w->acceptDrops());
    EXPECT_FALSE(drop({QUrl::fromLocalFile(q(file("notes.txt")))}));
    EXPECT_FALSE(drop({QUrl(QStringLiteral("https://host/run.vlm"))}));
    EXPECT_TRUE(w->session().points().empty());
    // The first data file among several is the one opened.
    EXPECT_TRUE(drop({QUrl::fromLocalFile(q(file("notes.txt"))), QUrl::fromLocalFile(q(path))}));
    EXPECT_EQ(w->session().points().size(), 4u);
    EXPECT_EQ(w->windowTitle(), "Velmor - [Dropped.VLM]");
    // Over unsaved data the question comes first; Cancel keeps them.
    arrange(w->session()).points().append({9, 9});
    arrange(w->session()).dataModified() = true;
    rig.prompts.messageAnswers.push_back(kAnswerCancel);
    EXPECT_TRUE(drop({QUrl::fromLocalFile(q(path))}));
    EXPECT_EQ(w->session().points().size(), 5u);
    EXPECT_EQ(rig.prompts.messages.size(), 1u);
}

TEST_F(OutsideFiles, RecentFilesKeepTheLastEightAndOpenThem) {
    const QString listPath = q(rig.path()) + "/config/velmor/recent-files";
    installRecentFiles(w->session(), rig.services(), listPath);
    // File: ... Config write, separator, Recent files, separator, Exit.
    const QList<QAction*> items = w->menu().popup(0)->actions();
    ASSERT_GE(items.size(), 4);
    EXPECT_EQ(items.back()->data().toInt(), cmd::kExit);
    EXPECT_TRUE(items[items.size() - 2]->isSeparator());
    QMenu* recent = items[items.size() - 3]->menu();
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->title(), "Recent &files");
    EXPECT_FALSE(recent->isEnabled()) << "nothing yet";

    for (int i = 1; i <= 9; ++i) {
        arrange(w->session()).points().append({1, 1});
        save("run" + std::to_string(i) + ".vlm");
    }
    makeFile("a&b.vlm", 2, "opened");
    ASSERT_TRUE(w->session().openFile(file("a&b.vlm")));
    const std::string listed = readAll(listPath.toStdString());
    std::string expected = file("a&b.vlm") + "\n";
    for (int i = 9; i >= 3; --i) expected += file("run" + std::to_string(i) + ".vlm") + "\n";
    EXPECT_EQ(listed, expected);
    EXPECT_FALSE(QFile::exists(q(file("velmor.ini")))) << "never in velmor.ini";

    ASSERT_EQ(recent->actions().size(), 8);
    EXPECT_EQ(recent->actions()[0]->text(), "&1 " + q(file("a&&b.vlm")));
    EXPECT_EQ(recent->actions()[1]->text(), "&2 " + q(file("run9.vlm")));
    // Another window's save shows when File opens next.
    writeAll(listPath.toStdString(), file("run4.vlm") + "\n");
    emit w->menu().popup(0)->aboutToShow();
    ASSERT_EQ(recent->actions().size(), 1);
    recent->actions()[0]->trigger();
    EXPECT_EQ(w->windowTitle(), "Velmor - [run4.vlm]");
    EXPECT_EQ(w->session().points().size(), 4u);
}

// A list that is not an ordinary file or is no list is ignored: the window
// comes up at once with an empty submenu, and stderr says so once, however
// often File opens.
TEST_F(OutsideFiles, ADamagedRecentFilesListIsIgnoredWithOneLine) {
    const std::string dir = rig.path() + "/config";
    std::filesystem::create_directory(dir);
    WriterlessFifo fifo(dir + "/fifo");
    std::filesystem::create_symlink("/dev/zero", dir + "/zero");
    writeAll(dir + "/long", std::string(200000, 'x'));
    for (const char* name : {"fifo", "zero", "long"}) {
        SCOPED_TRACE(name);
        auto window = rig.makeWindow();
        ::testing::internal::CaptureStderr();
        installRecentFiles(window->session(), rig.services(), q(dir + "/" + name));
        QMenu* recent = window->menu()
                            .popup(0)
                            ->actions()[window->menu().popup(0)->actions().size() - 3]
                            ->menu();
        ASSERT_NE(recent, nullptr);
        emit window->menu().popup(0)->aboutToShow();
        emit window->menu().popup(0)->aboutToShow();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(recent->isEnabled());
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("velmor: the recent files are ignored: " + dir + "/" + name),
                  std::string::npos)
            << err;
    }
    EXPECT_FALSE(fifo.readerWaited());
}

// A file that has gone since it was listed says "Cannot open" once and
// leaves the list; one that is only unreadable stays.
TEST_F(OutsideFiles, ARecentFileThatHasGoneLeavesTheList) {
    const QString listPath = q(rig.path()) + "/recent-files";
    makeFile("kept.vlm", 3, "kept");
    writeAll(file("damaged.vlm"), "no data file");
    writeAll(listPath.toStdString(),
             file("gone.vlm") + "\n" + file("damaged.vlm") + "\n" + file("kept.vlm") + "\n");
    installRecentFiles(w->session(), rig.services(), listPath);
    QMenu* recent = w->menu().popup(0)->actions()[w->menu().popup(0)->actions().size() - 3]->menu();
    ASSERT_NE(recent, nullptr);
    ASSERT_EQ(recent->actions().size(), 3);

    recent->actions()[0]->trigger();
    ASSERT_EQ(rig.prompts.messages.size(), 1u);
    EXPECT_TRUE(rig.prompts.messages[0].text.startsWith("Cannot open the measuring-data file"));
    EXPECT_EQ(readAll(listPath.toStdString()),
              file("damaged.vlm") + "\n" + file("kept.vlm") + "\n");
    ASSERT_EQ(recent->actions().size(), 2);
    EXPECT_EQ(recent->actions()[0]->text(), "&1 " + q(file("damaged.vlm")));

    recent->actions()[0]->trigger();
    EXPECT_EQ(rig.prompts.messages.size(), 2u);
    EXPECT_EQ(recent->actions().size(), 2);
    EXPECT_EQ(readAll(listPath.toStdString()),
              file("damaged.vlm") + "\n" + file("kept.vlm") + "\n");
}

TEST_F(OutsideFiles, StandardKeysSendTheFileCommands) {
    const std::pair<QKeyCombination, int> keys[] = {{Qt::CTRL | Qt::Key_O, 102},
                                                    {Qt::CTRL | Qt::Key_S, 103},
                                                    {Qt::CTRL | Qt::SHIFT | Qt::Key_S, 104},
                                                    {Qt::CTRL | Qt::Key_P, 106},
                                                    {Qt::CTRL | Qt::Key_Q, cmd::kExit}};
    std::vector<int> got;
    for (auto [key, id] : keys)
        rig.services().commands.set(id, [&got, id = id] { got.push_back(id); });
    rig.services().commands.set(203, [&got] { got.push_back(203); });
    rig.services().commands.set(202, [&got] { got.push_back(202); });
    w->show();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    for (auto [key, id] : keys) {
        got.clear();
        QTest::keyClick(w.get(), key.key(), key.keyboardModifiers());
        EXPECT_EQ(got, std::vector<int>{id}) << QKeySequence(key).toString().toStdString();
    }
    // The program's plain keys stay what they were (S is Stop, P is Pause).
    got.clear();
    QTest::keyClick(w.get(), Qt::Key_S);
    QTest::keyClick(w.get(), Qt::Key_P);
    EXPECT_EQ(got, (std::vector<int>{203, 202}));
}

}  // namespace
