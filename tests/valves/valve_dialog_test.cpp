// SPDX-License-Identifier: GPL-3.0-or-later
// The "Valve program" dialog on its own: what its set-up shows, the preview
// pixels its timer draws, and OK refusing a bad set-up.
#include "valves/ui/valve_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <set>
#include <utility>

#include "valve_dialogs.h"
#include "valves/ui/valve_preview.h"

namespace velmor {
namespace {

// Drives the valve program dialog without showing it: runSetup fills the controls, fireTimer
// stands in for a preview tick and clickItem presses buttons. Each tick reads the controls into
// the set-up and redraws the preview if a program can be built from it. The tests compare the
// dialog's surface pixel by pixel with traces computed here. Messages go to the fixture's scripted
// prompts, where they can be counted and inspected.
int argc = 1;
char arg0[] = "valve_dialog_test";
char* argv[] = {arg0, nullptr};
// The function-local static is built on the first call and shared by later ones, since a process
// may hold only one QApplication.
QApplication& app() {
    static QApplication a(argc, argv);
    return a;
}

using PixelSet = std::set<std::pair<int, int>>;

// Counts exact colour matches only, so a trace pixel of a blended shade would be missing from the
// set.
PixelSet pixelsOf(const QImage& image, QColor colour) {
    PixelSet set;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) set.insert({x, y});
    return set;
}

// A horizontal run x0..x1 - 1 at y, or a vertical one y0..y1 (either
// direction, end excluded) at x.
void hRun(PixelSet& s, int x0, int x1, int y) {
    for (int x = x0; x < x1; ++x) s.insert({x, y});
}
void vRun(PixelSet& s, int x, int y0, int y1) {
    // Screen y grows downwards, so a trace may have to run either way. Equal ends add nothing.
    const int step = y1 > y0 ? 1 : -1;
    for (int y = y0; y != y1; y += step) s.insert({x, y});
}

// The default set-up: valve 1 on 0-5 s and 10-20 s, valve 2 on 5-10 s of a
// 20 s cycle, so 9 pixels per second and switching at x = 335 and 380.
PixelSet defaultTraces() {
    PixelSet s;
    // Valve 1 is drawn at y = 48 when on and at y = 60 when off. The field starts at x = 290, so 5
    // s lies at 290 + 5 * 9 = 335 and the cycle ends at 290 + 20 * 9 = 470. Each run leaves out
    // its end pixel, which the next run supplies as the corner.
    hRun(s, 290, 335, 48), vRun(s, 335, 48, 60), hRun(s, 335, 380, 60), vRun(s, 380, 60, 48),
        hRun(s, 380, 470, 48);
    // Valve 2 starts off, at y = 86, and rises to 74 while on.
    hRun(s, 290, 335, 86), vRun(s, 335, 86, 74), hRun(s, 335, 380, 74), vRun(s, 380, 74, 86),
        hRun(s, 380, 470, 86);
    // Valves 3 and 4 have no times, so they stay flat at their off levels. The off levels 60, 86,
    // 112 and 138 are 26 pixels apart.
    hRun(s, 290, 470, 112);
    hRun(s, 290, 470, 138);
    return s;
}

class ValveDialogTest : public testing::Test {
  protected:
    void SetUp() override { app(); }
    ScriptedPrompts prompts;
};

TEST_F(ValveDialogTest, SetupShowsTheCopyAndStartsThePreviewTimer) {
    ValveSetup setup = ValveSetup::defaults();
    // Valve indices count from 0, and each group of controls adds the index to its first id: 109 +
    // 6 = 115 for this check box, 117 + 7 = 124 for the times below.
    setup.setPausePattern(6, 1);
    setup.setValveTimes(7, "1,2");
    ValveDialog d(setup, prompts);
    TemplateDialog& dlg = d.dialog();
    dlg.runSetup();
    EXPECT_EQ(dlg.windowTitle(), "Valve program");
    EXPECT_TRUE(dlg.isItemChecked(101));
    EXPECT_FALSE(dlg.isItemChecked(102));
    EXPECT_TRUE(dlg.isItemChecked(109));
    EXPECT_TRUE(dlg.isItemChecked(115));
    EXPECT_EQ(dlg.itemText(117), "0,5,5,10");
    EXPECT_EQ(dlg.itemText(118), "5,5,10");
    EXPECT_EQ(dlg.itemText(119), "");
    EXPECT_EQ(dlg.itemText(124), "1,2");
    EXPECT_EQ(dlg.itemText(125), "20");
    EXPECT_EQ(dlg.itemText(126), "3");
    EXPECT_TRUE(dlg.timerActive(ValveDialog::kPreviewTimer));
}

TEST_F(ValveDialogTest, TemplateLeavesThePreviewFreeAndHidesValvesFiveToEight) {
    ValveDialog d(ValveSetup::defaults(), prompts);
    TemplateDialog& dlg = d.dialog();
    // Covers x 290 to 469 and y 38 to 144, in pixels. The template is in dialog units, so its
    // controls are converted before they are compared.
    const QRect preview(290, 38, 180, 107);
    const QRect client(0, 0, dlg.width(), dlg.height());
    EXPECT_TRUE(client.contains(preview)) << dlg.width() << " x " << dlg.height();
    for (const ControlTemplate& c : valvesTemplate().controls) {
        const QRect r(dlg.duToPixelsX(c.x), dlg.duToPixelsY(c.y), dlg.duToPixelsX(c.width),
                      dlg.duToPixelsY(c.height));
        EXPECT_FALSE(r.intersects(preview)) << c.id << " " << c.text;
        // These are valves 5 to 8 in the stop, pause and times groups. They are hidden by lying
        // wholly outside the client area.
        const bool hidden = (c.id >= 105 && c.id <= 108) || (c.id >= 113 && c.id <= 116) ||
                            (c.id >= 121 && c.id <= 124);
        EXPECT_EQ(!r.intersects(client), hidden) << c.id;
    }
    // The hidden controls must still exist, because the set-up is written to and read from them as
    // well.
    for (int id = 101; id <= 126; ++id) EXPECT_TRUE(dlg.hasItem(id)) << id;
}

TEST_F(ValveDialogTest, PreviewDrawsTheFourTracesClippedToTheField) {
    ValveDialog d(ValveSetup::defaults(), prompts);
    TemplateDialog& dlg = d.dialog();
    dlg.runSetup();
    // A deep copy, so that drawing on the surface later cannot change the picture compared
    // against.
    const QImage before = dlg.surface().copy();
    dlg.fireTimer(ValveDialog::kPreviewTimer);
    const QImage& img = dlg.surface();

    EXPECT_EQ(pixelsOf(img, kValvePreviewTrace), defaultTraces());
    // The field, its black outline (right column and bottom row excluded),
    // and nothing drawn outside it.
    EXPECT_EQ(img.pixelColor(300, 100), kValvePreviewField);
    // The last pixel inside the outline, whose right column is x = 469 and bottom row y = 144.
    EXPECT_EQ(img.pixelColor(468, 143), kValvePreviewField);
    // Row 100 is chosen because no trace crosses it. In their own rows the traces cover the
    // outline at x = 290 and x = 469.
    for (auto [x, y] : {std::pair{290, 100}, {469, 100}, {300, 38}, {300, 144}, {469, 144}})
        EXPECT_EQ(img.pixelColor(x, y), QColor(Qt::black)) << x << "," << y;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (!kValvePreviewRect.contains(x, y) && img.pixel(x, y) != before.pixel(x, y))
                ADD_FAILURE() << "drawn outside the field at " << x << "," << y;
}

TEST_F(ValveDialogTest, PreviewFollowsTheEditsAndKeepsTheLastDrawingOnABadSetup) {
    ValveSetup bad = ValveSetup::defaults();
    // This count alone makes the set-up unbuildable, so putting 3 back later is enough to get the
    // default traces.
    bad.setCyclesText("40000");
    ValveDialog d(bad, prompts);
    TemplateDialog& dlg = d.dialog();
    dlg.runSetup();
    const QImage blank = dlg.surface().copy();
    dlg.fireTimer(ValveDialog::kPreviewTimer);
    EXPECT_EQ(dlg.surface(), blank);  // never built: nothing drawn

    dlg.setItemText(126, "3");
    dlg.fireTimer(ValveDialog::kPreviewTimer);
    EXPECT_EQ(pixelsOf(dlg.surface(), kValvePreviewTrace), defaultTraces());
    const QImage drawn = dlg.surface().copy();

    // Halving the cycle moves the switching points to x = 380 and 470.
    dlg.setItemText(125, "10");
    // The same 180 pixels now span 10 s, or 18 per second: 5 s lies at 290 + 90 = 380 and 10 s at
    // the right edge.
    dlg.fireTimer(ValveDialog::kPreviewTimer);
    EXPECT_TRUE(dlg.surface().pixelColor(400, 60) == kValvePreviewTrace);  // valve 1 off 5-10 s
    EXPECT_EQ(d.setup().cycleText(), "10");
    const QImage tenSeconds = dlg.surface().copy();

    // None of these cycle texts gives a program, so the tick must leave the last good picture
    // untouched.
    for (const char* cycle : {"0", "-5", "x", ""}) {
        dlg.setItemText(125, cycle);
        dlg.fireTimer(ValveDialog::kPreviewTimer);
        EXPECT_EQ(dlg.surface(), tenSeconds) << cycle;
    }
    // Shows that the shorter cycle really changed the picture; otherwise the comparisons in the
    // loop would prove little.
    EXPECT_NE(drawn, tenSeconds);
}

TEST_F(ValveDialogTest, OkWithABadSetupShowsProgramDataErrorAndStaysOpen) {
    ValveDialog d(ValveSetup::defaults(), prompts);
    TemplateDialog& dlg = d.dialog();
    dlg.runSetup();
    // A blank before the comma, a negative time and a non-number each make the list invalid.
    for (const char* list : {"2 ,3", "-1", "5,x"}) {
        dlg.setItemText(118, list);
        dlg.clickItem(kIdOk);
        EXPECT_FALSE(dlg.ended()) << list;
        EXPECT_FALSE(d.result().has_value()) << list;
    }
    // One message for each refused OK.
    ASSERT_EQ(prompts.messages.size(), 3u);
    for (const MessageRequest& m : prompts.messages) {
        EXPECT_EQ(m.text, "Program data error");
        EXPECT_EQ(m.caption, "Valve program");
        EXPECT_EQ(m.icon, MessageIcon::Exclamation);
        EXPECT_EQ(m.buttons, MessageButtons::Ok);
    }

    // Corrected, OK builds the program from every control.
    dlg.setItemText(118, "3");
    // A click toggles a check box: 102 was clear and becomes set, 109 was set and becomes clear.
    dlg.clickItem(102);  // valve 2 also energised while stopped
    dlg.clickItem(109);  // valve 1 no longer while paused
    dlg.clickItem(kIdOk);
    ASSERT_TRUE(dlg.ended());
    EXPECT_EQ(dlg.resultCode(), kIdOk);
    ASSERT_TRUE(d.result().has_value());
    // Bit n stands for valve n + 1. Valve 1 was already set for the stopped state, so adding valve
    // 2 gives 0x01 + 0x02 = 0x03.
    EXPECT_EQ(d.result()->stopPattern, 0x03);
    EXPECT_EQ(d.result()->pausePattern, 0x00);
    EXPECT_EQ(d.setup().valveTimes(1), "3");
    EXPECT_EQ(d.setup().stopPattern(1), 1);
    EXPECT_EQ(d.setup().pausePattern(0), 0);
    EXPECT_EQ(d.result(), buildValveProgram(d.setup()));
}

TEST_F(ValveDialogTest, CancelGivesNoResult) {
    ValveDialog d(ValveSetup::defaults(), prompts);
    TemplateDialog& dlg = d.dialog();
    dlg.runSetup();
    dlg.setItemText(117, "1");
    dlg.clickItem(kIdCancel);
    EXPECT_TRUE(dlg.ended());
    EXPECT_EQ(dlg.resultCode(), kIdCancel);
    // Callers tell Cancel from OK by the empty result, whatever was typed before.
    EXPECT_FALSE(d.result().has_value());
    EXPECT_TRUE(prompts.messages.empty());
}

}  // namespace
}  // namespace velmor
