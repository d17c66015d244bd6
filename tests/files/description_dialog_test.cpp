// SPDX-License-Identifier: GPL-3.0-or-later
// The description dialog "DESCRIPTION_0" (206): its fields, the cut at 63
// characters, and Cancel still storing the working parameters.
#include "files/ui/description_dialog.h"

#include <gtest/gtest.h>

#include "../app/window_fakes.h"
#include "../session/arranged_session.h"
#include "platform/template_dialog.h"

using namespace velmor;
using namespace velmor::testing;

namespace {

MethodParams currentSlot(MeasurementWindow& w) {
    const auto& image = w.session().configuration().image;
    return image.methodSlot(image.currentSlot());
}

TEST(DescriptionDialog, ShowsTheFieldsAndStoresWhatOkConfirms) {
    WindowRig rig;
    auto w = rig.makeWindow();
    for (int i = 0; i < 10; ++i)
        arrange(w->session()).method().setDescriptionLine(i, "line " + std::to_string(i));
    arrange(w->session()).method().setDescriptionLine(3, "Lindqvist \xE9");  // Windows-1252 e acute
    std::vector<QString> shown;
    std::string caption;
    const std::string seventy(70, 'n');
    rig.dialogs.then([&](TemplateDialog& d) {
        caption = d.windowTitle().toStdString();
        for (int id = 101; id <= 110; ++id) shown.push_back(d.itemText(id));
        d.setItemText(103, seventy.c_str());
        d.setItemText(110, "");
        d.setItemText(105, u8"\u00c5 note");
        d.clickItem(1);
    });
    w->command(206);
    ASSERT_EQ(rig.dialogs.ran, std::vector<std::string>{"DESCRIPTION_0"});
    EXPECT_EQ(caption, "Measurement description");
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_EQ(shown[0], "line 0");
    EXPECT_EQ(shown[3], QStringLiteral("Lindqvist \u00e9"));
    EXPECT_EQ(w->session().method().descriptionLine(2), seventy.substr(0, 63));
    EXPECT_EQ(w->session().method().descriptionLine(4), "\xC5 note");
    EXPECT_EQ(w->session().method().descriptionLine(9), "");
    EXPECT_EQ(w->session().method().descriptionLine(0), "line 0");
    EXPECT_EQ(currentSlot(*w), w->session().method());
}

TEST(DescriptionDialog, CancelKeepsTheFieldsButStoresTheMethod) {
    WindowRig rig;
    auto w = rig.makeWindow();
    arrange(w->session()).method().setDescriptionLine(2, "before");
    arrange(w->session()).method().setPeriod(0.25);  // a working change not yet in the slot
    ASSERT_NE(currentSlot(*w), w->session().method());
    const MethodParams before = w->session().method();
    rig.dialogs.then([](TemplateDialog& d) {
        d.setItemText(103, "typed, then cancelled");
        d.clickItem(2);
    });
    w->command(206);
    EXPECT_EQ(w->session().method(), before);
    EXPECT_EQ(currentSlot(*w), before);
    EXPECT_EQ(rig.dialogs.unanswered, 0);
}

}  // namespace
