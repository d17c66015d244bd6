// SPDX-License-Identifier: GPL-3.0-or-later
// The "Export CSV" command function: the save dialog, the file, the failure.
#include "files/ui/csv_export_command.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "files/csv_export.h"
#include "platform/prompts.h"
#include "test_dir.h"

namespace velmor {
namespace {

// Drives the export command with scripted dialog answers: each round queues one answer, runs the
// command and checks the returned path and the messages. Success returns the path written, while
// cancelling and failing both return nothing, and only a failure adds a message. Messages pile up
// over the rounds, so the expected count goes from 0 to 1 to 2 and the order of the rounds
// matters.
TEST(CsvExportCommand, WritesTheChosenFileAndReportsAFailure) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    // QApplication keeps references to argc and argv, so both are declared before it and outlive
    // it.
    QApplication app(argc, argv);
    QTemporaryDir dir;
    PointCollection points;
    points.append({1.0, 2e-7});
    points.append({2.0, -3e-9});
    const MethodParams method = MethodParams::defaults();
    ScriptedPrompts prompts;

    // The answer has no extension; the command adds .csv, and the path it returns is the completed
    // one.
    prompts.saveAnswers.push_back(ScriptedPrompts::accept(dir.filePath("run")));
    const auto written = exportCsvCommand(prompts, nullptr, points, method);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, dir.filePath("run.csv"));
    // The file must hold exactly the formatter's bytes, with no line-end conversion on the way.
    EXPECT_EQ(testing::readAll(written->toStdString()), formatCsvExport(points, method));
    ASSERT_EQ(prompts.saveRequests.size(), 1u);
    EXPECT_EQ(prompts.saveRequests[0].filters, QStringList{"CSV data (*.csv)"});
    EXPECT_TRUE(prompts.messages.empty());

    prompts.saveAnswers.push_back(ScriptedPrompts::cancel());
    EXPECT_FALSE(exportCsvCommand(prompts, nullptr, points, method));
    EXPECT_TRUE(prompts.messages.empty());

    // A missing directory is called missing (not a full disk); a name that
    // cannot be written names the file.
    prompts.saveAnswers.push_back(ScriptedPrompts::accept(dir.filePath("none/run.csv")));
    EXPECT_FALSE(exportCsvCommand(prompts, nullptr, points, method));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.startsWith(QStringLiteral("Cannot write the CSV file\n")))
        << prompts.messages[0].text.toStdString();
    EXPECT_TRUE(prompts.messages[0].text.contains(QStringLiteral("does not exist")))
        << prompts.messages[0].text.toStdString();
    EXPECT_EQ(prompts.messages[0].caption, "Velmor");
    // A directory under the chosen name makes the write fail for root too, which removing write
    // permission would not.
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.csv"));
    prompts.saveAnswers.push_back(ScriptedPrompts::accept(dir.filePath("taken.csv")));
    EXPECT_FALSE(exportCsvCommand(prompts, nullptr, points, method));
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_TRUE(prompts.messages[1].text.startsWith(QStringLiteral("Cannot write the CSV file\n")))
        << prompts.messages[1].text.toStdString();
    EXPECT_TRUE(prompts.messages[1].text.contains(QStringLiteral("taken.csv")));
}

}  // namespace
}  // namespace velmor
