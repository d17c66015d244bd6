// SPDX-License-Identifier: GPL-3.0-or-later
// ANDI files in the window: File > Export ANDI… writes the run with the
// report's peak table, and File > Open of an ANDI file (known by its
// content) gives an untitled run that Save asks a name for.
#include <gtest/gtest.h>

#include <QAction>

#include "../app/window_fakes.h"
#include "../session/arranged_session.h"
#include "andi_test_file.h"
#include "core/command_ids.h"
#include "files/andi_file.h"
#include "files/measurement_description.h"
#include "files/ui/andi_export_command.h"
#include "test_dir.h"

using namespace velmor;
using namespace velmor::testing;

namespace {

constexpr int kOpen = 102, kSave = 103;

class AndiCommands : public ::testing::Test {
  protected:
    void SetUp() override { w = rig.makeWindow(); }
    QString file(const std::string& name) const {
        return QString::fromStdString(rig.path() + "/" + name);
    }
    void open(const QString& path) {
        rig.prompts.openAnswers.push_back(ScriptedPrompts::accept(path));
        w->command(kOpen);
    }
    std::string lastMessage() const {
        return rig.prompts.messages.empty() ? std::string()
                                            : rig.prompts.messages.back().text.toStdString();
    }

    TestDir files;
    WindowRig rig;
    std::unique_ptr<MeasurementWindow> w;
};

TEST_F(AndiCommands, OpenOfAnAndiFileGivesAnUntitledRunThatSaveAsksANameFor) {
    ForeignAndi f;
    f.ordinate = {1, 5, 300, 120, 4, 1};
    // Another name than .cdf: the content decides.
    writeAll(files.file("trace.dat"), writeForeignAndi(files, f));
    open(QString::fromStdString(files.file("trace.dat")));
    Session& s = w->session();
    ASSERT_EQ(s.points().size(), 6u) << lastMessage();
    EXPECT_EQ(s.points()[2].current, roundReal6(300e-9));
    EXPECT_TRUE(s.untitled());
    EXPECT_TRUE(s.dataModified());
    EXPECT_EQ(w->windowTitle(), "Velmor");
    EXPECT_EQ(s.method().descriptionLine(MeasurementDescription::kName), "Standard 2");
    EXPECT_EQ(s.currentAxis().unitText, "nA");  // the axes follow the imported run
    EXPECT_TRUE(rig.prompts.messages.empty()) << lastMessage();
    rig.prompts.saveAnswers.push_back(ScriptedPrompts::cancel());
    w->command(kSave);
    EXPECT_EQ(rig.prompts.saveRequests.size(), 1u);  // Save is Save as for it
}

TEST_F(AndiCommands, AFileThatCannotBeOpenedKeepsNothingAndSaysWhy) {
    ForeignAndi volts;
    volts.ordinate = {1, 2};
    volts.detectorUnit = "V";
    const std::string good = writeForeignAndi(files, volts);
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"volts", good, "the detector unit \"V\" is not a current"},
        {"damaged", good.substr(0, good.size() - 6), "the netCDF file is damaged"},
        {"a text named .cdf", "0 1e-9\n", "not a measuring-data file"},
    };
    for (const Case& c : cases) {
        writeAll(files.file("in.cdf"), c.bytes);
        open(QString::fromStdString(files.file("in.cdf")));
        EXPECT_TRUE(w->session().points().empty()) << c.name;
        EXPECT_TRUE(w->session().untitled()) << c.name;
        EXPECT_EQ(w->windowTitle(), "Velmor") << c.name;
        EXPECT_NE(lastMessage().find(c.message), std::string::npos)
            << c.name << ": " << lastMessage();
    }
}

TEST_F(AndiCommands, ExportAndiWritesTheRunAndItsPeaks) {
    Session& s = w->session();
    for (int k = 1; k <= 80; ++k)
        arrange(s).points().append({double(k), roundReal6(k == 40              ? 8e-7
                                                          : k == 39 || k == 41 ? 4e-7
                                                                               : 0)});
    QAction* item = w->menu().action(cmd::kExportAndi);
    ASSERT_TRUE(item);
    rig.prompts.saveAnswers.push_back(ScriptedPrompts::accept(file("run")));
    item->trigger();
    EXPECT_TRUE(rig.prompts.messages.empty()) << lastMessage();
    ASSERT_EQ(rig.prompts.saveRequests.size(), 1u);
    EXPECT_EQ(rig.prompts.saveRequests[0].filters, QStringList{"ANDI chromatography (*.cdf)"});
    const std::string bytes = readAll(rig.path() + "/run.cdf");
    auto read = decodeAndiFile(bytes, MethodParams::defaults());
    ASSERT_TRUE(std::holds_alternative<ImportedRun>(read)) << std::get<std::string>(read);
    EXPECT_EQ(std::get<ImportedRun>(read).points.size(), 80u);
    EXPECT_NE(bytes.find("peak_retention_time"), std::string::npos);

    // Nothing to export: said, and no dialog.
    arrange(s).points().clear();
    item->trigger();
    EXPECT_EQ(rig.prompts.saveRequests.size(), 1u);
    EXPECT_EQ(lastMessage(), "There are no samples to export.");
}

}  // namespace
