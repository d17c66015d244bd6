// SPDX-License-Identifier: GPL-3.0-or-later
// Command 107 in the window: the REPORT dialog shows its settings and a
// complete report at once, takes over only positive numbers, rebuilds the
// report only on Remake, stores the settings only on Close; the help index
// (701), the report's help (112) and the about box (703).
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>

#include "../session/arranged_session.h"
#include "core/real6.h"
#include "platform/template_dialog.h"
#include "report/ui/help_viewer.h"
#include "report_dialog_fixture.h"
#include "report_dialogs.h"

namespace velmor {
namespace {

using namespace report_dialog;
using testing::ReportWindow;
using testing::twoPeakCurrent;

TEST_F(ReportWindow, OpeningShowsTheSettingsAndACompleteReport) {
    storeTwoPeaks();
    const QString expected = expectedReport(10.0, 10.0, 980);
    ASSERT_TRUE(expected.count(QStringLiteral("\r\n")) == 5) << expected.toStdString();
    rig.dialogs.then([&](TemplateDialog& d) {
        EXPECT_EQ(d.itemText(kPeakWidth), "10.0");
        EXPECT_EQ(d.itemText(kCutOff), "10");
        EXPECT_TRUE(d.isItemChecked(kMaximum));
        EXPECT_FALSE(d.isItemChecked(kCalculated));
        EXPECT_EQ(d.itemText(kReportBox), expected);
        repaints = 0;
        d.clickItem(kClose);
    });
    w->command(107);
    EXPECT_EQ(rig.dialogs.ran, std::vector<std::string>{"REPORT"});
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(rig.prompts.messages.size(), 0u);
}

TEST_F(ReportWindow, EmptyStoreShowsNoData) {
    rig.dialogs.then([](TemplateDialog& d) {
        EXPECT_EQ(d.itemText(kReportBox), "No data for analysis");
        d.clickItem(kRemake);
        EXPECT_EQ(d.itemText(kReportBox), "No data for analysis");
    });
    w->command(107);
}

// What is typed into the width or cut-off edit, one text after the other,
// and what Close stores: only numbers above 0 are taken, while the user types.
struct TypedNumbers {
    int edit;
    std::vector<const char*> typed;
    double stored;
};

TEST_F(ReportWindow, OnlyPositiveNumbersAreTakenWhileTyping) {
    const TypedNumbers cases[] = {
        {kPeakWidth, {"2", "2.", "2.5"}, 2.5},
        {kPeakWidth, {"2.5", "2", ""}, 2.0},  // deleting keeps the last positive value
        {kPeakWidth, {"0"}, 10.0},
        {kPeakWidth, {"3", "-", "-4"}, 3.0},
        {kPeakWidth, {"1e1", "1e1x"}, 10.0},
        {kPeakWidth, {" 7.25"}, 7.25},
        {kCutOff, {"0"}, 10.0},
        {kCutOff, {"-5"}, 10.0},
        {kCutOff, {"abc"}, 10.0},
        {kCutOff, {"4", "45"}, 45.0},
        // Read like a 19-character buffer: the 20th character is not seen.
        {kCutOff, {"0000000000000000012x"}, 12.0},
    };
    for (const TypedNumbers& c : cases) {
        arrange(w->session()).settings().setPeakWidth(10.0);
        arrange(w->session()).settings().setCutOffLevel(10.0);
        rig.dialogs.then([&](TemplateDialog& d) {
            for (const char* text : c.typed) d.setItemText(c.edit, text);
            d.clickItem(kClose);
        });
        w->command(107);
        const double stored = c.edit == kPeakWidth ? w->session().settings().peakWidth()
                                                   : w->session().settings().cutOffLevel();
        EXPECT_EQ(stored, roundReal6(c.stored)) << c.edit << " " << c.typed.back();
    }
}

TEST_F(ReportWindow, KeyboardTypingIsTakenToo) {
    rig.dialogs.then([](TemplateDialog& d) {
        auto* edit = qobject_cast<QLineEdit*>(d.item(kPeakWidth));
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        edit->insert(QStringLiteral("4"));
        edit->insert(QStringLiteral(".5"));
        d.clickItem(kClose);
    });
    w->command(107);
    EXPECT_EQ(w->session().settings().peakWidth(), roundReal6(4.5));
}

// The height method: the buttons set the marks, Close stores, Esc does not.
struct HeightCase {
    std::vector<int> clicks;
    int closeWith;
    std::int16_t stored;
};

TEST_F(ReportWindow, HeightMethodIsStoredOnlyByClose) {
    const HeightCase cases[] = {
        {{kCalculated}, kIdCancel, 980},
        {{kCalculated}, kClose, 981},
        {{kCalculated, kMaximum}, kClose, 980},
        {{kCalculated, kCalculated}, kClose, 981},
    };
    // Pressed by a click, or toggled through the accessibility interface,
    // which marks a radio button without a click: the buttons stay
    // exclusive and set the method either way.
    const auto press = [](TemplateDialog& d, int id, bool accessible) {
        if (!accessible) return d.clickItem(id);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(d.item(id));
        ASSERT_TRUE(a && a->actionInterface());
        ASSERT_TRUE(a->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::toggleAction()));
        a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    for (bool accessible : {false, true}) {
        for (const HeightCase& c : cases) {
            arrange(w->session()).settings().setPeakHeightMethod(980);
            rig.dialogs.then([&](TemplateDialog& d) {
                for (int id : c.clicks) press(d, id, accessible);
                EXPECT_EQ(d.isItemChecked(kCalculated), c.clicks.back() == kCalculated)
                    << accessible;
                EXPECT_EQ(d.isItemChecked(kMaximum), c.clicks.back() == kMaximum) << accessible;
                d.clickItem(c.closeWith);
            });
            w->command(107);
            EXPECT_EQ(w->session().settings().peakHeightMethod(), c.stored) << accessible;
        }
    }
}

TEST_F(ReportWindow, EscapeStoresNothing) {
    const GlobalSettings before = w->session().settings();
    rig.dialogs.then([](TemplateDialog& d) {
        d.setItemText(kPeakWidth, "3");
        d.setItemText(kCutOff, "30");
        d.clickItem(kCalculated);
        d.reject();  // Esc
        EXPECT_TRUE(d.ended());
    });
    repaints = 0;
    w->command(107);
    EXPECT_EQ(w->session().settings(), before);
    EXPECT_EQ(repaints, 1);
}

TEST_F(ReportWindow, AnUnknownHeightMethodMarksNeitherButtonAndStaysAsItWas) {
    arrange(w->session()).settings().setPeakHeightMethod(0);  // a damaged velmor.ini
    rig.dialogs.then([](TemplateDialog& d) {
        EXPECT_FALSE(d.isItemChecked(kMaximum));
        EXPECT_FALSE(d.isItemChecked(kCalculated));
        d.clickItem(kClose);
    });
    w->command(107);
    EXPECT_EQ(w->session().settings().peakHeightMethod(), 0);
}

TEST_F(ReportWindow, SettingsChangeTheReportOnlyOnRemake) {
    storeTwoPeaks();
    const QString both = expectedReport(10.0, 10.0, 980);
    const QString higher = expectedReport(10.0, 40.0, 981);
    ASSERT_NE(both, higher);
    rig.dialogs.then([&](TemplateDialog& d) {
        d.setItemText(kCutOff, "40");
        d.clickItem(kCalculated);
        EXPECT_EQ(d.itemText(kReportBox), both);
        d.clickItem(kRemake);
        EXPECT_EQ(d.itemText(kReportBox), higher);
        d.clickItem(kClose);
    });
    w->command(107);
}

TEST_F(ReportWindow, RemakeTakesNewSamplesButKeepsTheAxesOfTheOpening) {
    storeTwoPeaks();
    const QString atOpening = expectedReport(10.0, 10.0, 980);
    for (int s = 40; s < 60; ++s)  // the run goes on: a third peak
        arrange(w->session()).points().append({double(s), twoPeakCurrent(s - 30)});
    const QString withThird = expectedReport(10.0, 10.0, 980);
    arrange(w->session()).points().clear();
    storeTwoPeaks();
    rig.dialogs.then([&](TemplateDialog& d) {
        EXPECT_EQ(d.itemText(kReportBox), atOpening);
        for (int s = 40; s < 60; ++s)
            arrange(w->session()).points().append({double(s), twoPeakCurrent(s - 30)});
        // Axes changed in the window while the dialog is open are not used.
        arrange(w->session()).currentAxis() = *parseRange("-500", "500 nA", currentUnits());
        arrange(w->session()).timeAxis() = *parseRange("0", "2 min", timeUnits());
        d.clickItem(kRemake);
        EXPECT_EQ(d.itemText(kReportBox), withThird);
        EXPECT_TRUE(d.itemText(kReportBox).contains(QStringLiteral("[uA]")));
        d.clickItem(kClose);
    });
    w->command(107);
}

// The edits show the peak width with 1 decimal and the cut-off level with
// none; closing without touching them keeps the stored values exactly, and
// typing the shown text back does too.
TEST_F(ReportWindow, UntouchedNumbersKeepTheirStoredValues) {
    for (bool retype : {false, true}) {
        arrange(w->session()).settings().setPeakWidth(2.24);
        arrange(w->session()).settings().setCutOffLevel(7.4);
        rig.dialogs.then([&](TemplateDialog& d) {
            EXPECT_EQ(d.itemText(kPeakWidth), "2.2");
            EXPECT_EQ(d.itemText(kCutOff), "7");
            if (retype) {
                for (int id : {kPeakWidth, kCutOff}) {
                    const QString shown = d.itemText(id);
                    d.setItemText(id, "5");
                    d.setItemText(id, shown);
                }
            }
            d.clickItem(kClose);
        });
        w->command(107);
        EXPECT_EQ(w->session().settings().peakWidth(), roundReal6(2.24)) << retype;
        EXPECT_EQ(w->session().settings().cutOffLevel(), roundReal6(7.4)) << retype;
    }
}

TEST_F(ReportWindow, TheTemplatesFitAndBehaveAsWrittenDown) {
    testing::testApplication();
    for (const DialogTemplate* t : {&reportTemplate(), &aboutTemplate()}) {
        TemplateDialog d(*t);
        EXPECT_TRUE(d.textsThatDoNotFit().empty())
            << t->name << ": " << d.textsThatDoNotFit().front();
    }
    TemplateDialog d(reportTemplate());
    EXPECT_EQ(d.windowTitle(), "Report");
    // The program sets the radio marks; a click alone does not.
    d.clickItem(kCalculated);
    EXPECT_FALSE(d.isItemChecked(kCalculated));
    // The report box: several lines, editable, Enter breaks the line.
    auto* box = qobject_cast<QPlainTextEdit*>(d.item(kReportBox));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isReadOnly());
    EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    auto* close = qobject_cast<QPushButton*>(d.item(kClose));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), "&Close");
    EXPECT_FALSE(close->isDefault());
}

TEST_F(ReportWindow, HelpButtonOpensTheAnalysisHelpOwnedByTheDialog) {
    rig.dialogs.then([](TemplateDialog& d) {
        d.clickItem(kHelp);
        const auto viewers = d.findChildren<HelpViewer*>();
        ASSERT_EQ(viewers.size(), 1);
        EXPECT_EQ(viewers[0]->helpFile(), "DUNRIK.HLP");
        EXPECT_EQ(viewers[0]->browser().source(), helpIndexUrl("DUNRIK.HLP"));
        EXPECT_TRUE(viewers[0]->isVisible());
        EXPECT_FALSE(d.ended());
        d.clickItem(kClose);
    });
    w->command(107);
    EXPECT_TRUE(w->findChildren<HelpViewer*>().isEmpty());  // it closed with the dialog
}

TEST_F(ReportWindow, HelpIndexOpensTheProgramHelpOnceAndRepaints) {
    repaints = 0;
    w->command(701);
    EXPECT_EQ(repaints, 1);
    auto viewers = w->findChildren<HelpViewer*>();
    ASSERT_EQ(viewers.size(), 1);
    HelpViewer* viewer = viewers[0];
    EXPECT_EQ(viewer->helpFile(), "VELMOR.HLP");
    EXPECT_EQ(viewer->windowTitle(), "Velmor Help");
    EXPECT_TRUE(viewer->isVisible());
    // Away from the index, then F1 again: the same viewer, back at the index.
    viewer->browser().setSource(QUrl(QStringLiteral("qrc:/help/velmor_run.html")));
    w->command(701);
    viewers = w->findChildren<HelpViewer*>();
    ASSERT_EQ(viewers.size(), 1);
    EXPECT_EQ(viewers[0], viewer);
    EXPECT_EQ(viewer->browser().source(), helpIndexUrl("VELMOR.HLP"));
    EXPECT_TRUE(rig.dialogs.ran.empty());
}

TEST_F(ReportWindow, EscapeClosesTheHelpViewer) {
    w->command(701);
    auto viewers = w->findChildren<HelpViewer*>();
    ASSERT_EQ(viewers.size(), 1);
    QPointer<HelpViewer> viewer = viewers[0];
    // The key reaches the page first, which leaves Esc to its window.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&viewer->browser(), &esc);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewer.isNull() || !viewer->isVisible());
    EXPECT_EQ(w->session().runState(), RunState::Idle);
}

// Every page of both help files has a title and a body that shows no
// character reference as text, and every link of every page leads to a page
// that exists.
TEST_F(ReportWindow, EveryHelpPageAndLinkExists) {
    HelpViewer viewer(kProgramHelpFile, nullptr);
    QStringList pending{QStringLiteral("velmor_index.html"), QStringLiteral("dunrik_index.html")};
    QStringList seen;
    const QRegularExpression href(QStringLiteral("href=\"([^\"#]+)"));
    while (!pending.isEmpty()) {
        const QString page = pending.takeFirst();
        if (seen.contains(page)) continue;
        seen << page;
        QFile file(QStringLiteral(":/help/") + page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
        const QString html = QString::fromUtf8(file.readAll());
        viewer.browser().setSource(QUrl(QStringLiteral("qrc:/help/") + page));
        EXPECT_FALSE(viewer.browser().documentTitle().isEmpty()) << page.toStdString();
        const QString text = viewer.browser().toPlainText();
        EXPECT_GT(text.size(), 100) << page.toStdString();
        // Every character reference was understood: none is left as text.
        const auto reference =
            QRegularExpression(QStringLiteral("&#?[0-9A-Za-z]+;|#[0-9]+;")).match(text);
        EXPECT_FALSE(reference.hasMatch())
            << page.toStdString() << ": " << reference.captured(0).toStdString();
        for (auto it = href.globalMatch(html); it.hasNext();) pending << it.next().captured(1);
    }
    EXPECT_GE(seen.size(), 8);
}

TEST_F(ReportWindow, AnUnknownHelpFileIsReportedInTheViewer) {
    HelpViewer viewer(QStringLiteral("OTHER.HLP"), nullptr);
    EXPECT_TRUE(viewer.browser().toPlainText().contains(QStringLiteral("OTHER.HLP")));
    EXPECT_TRUE(helpIndexUrl(QStringLiteral("OTHER.HLP")).isEmpty());
}

TEST_F(ReportWindow, AboutRunsTheAboutBoxAndRepaints) {
    rig.dialogs.then([](TemplateDialog& d) {
        EXPECT_EQ(d.windowTitle(), "About program");
        EXPECT_EQ(d.parentWidget() != nullptr, true);
        d.clickItem(kIdOk);
    });
    repaints = 0;
    w->command(703);
    EXPECT_EQ(rig.dialogs.ran, std::vector<std::string>{"ABOUT"});
    EXPECT_EQ(repaints, 1);
}

}  // namespace
}  // namespace velmor
