// SPDX-License-Identifier: GPL-3.0-or-later
// The measurement window built with fakes: its controls, menu, accelerators,
// message table, the save question, SetValves, the Methods items at start-up,
// the close sequence and "Config write".
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <iterator>

#include "../session/arranged_session.h"
#include "core/command_ids.h"
#include "core/real6.h"
#include "core/safe_file.h"
#include "window_fakes.h"

using namespace velmor;
using namespace velmor::testing;

namespace {

// Binary mode keeps the bytes as they are on disk, without newline translation. A file that cannot
// be opened gives an empty vector and no error, so comparing two missing files would find them
// equal.
std::vector<char> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Must run before makeWindow(), since the window takes its settings from this file while it is
// being built. The stream closes when the function returns, so the whole record is on disk by
// then.
void writeConfig(const std::string& dir, const ConfigRecord& record) {
    std::ofstream out(dir + "/velmor.ini", std::ios::binary);
    out.write(reinterpret_cast<const char*>(record.bytes().data()),
              std::streamsize(record.bytes().size()));
}

TEST(WindowControls, IdsTextsGeometryAndCreationOrder) {
    WindowRig rig;
    // Declared after the rig and so destroyed before it: the window goes while the program and the
    // fakes it was built from still exist. The other tests keep the same order.
    auto w = rig.makeWindow();
    struct Row {
        const char* kind;
        int id;
        const char* text;
        int x, y, width, height;
    };
    // Rows stand in creation order and are matched by index, so a new control needs its row at the
    // same position. Id -1 marks a frame, which is not looked up by id. Neighbours share a
    // one-pixel border: the first frame covers x from -1 to 90 and the second starts at 90, just
    // as the Run button covers 0 to 60 and Pause starts at 60.
    const Row rows[] = {
        {"frame", -1, "", -1, -1, 92, 24},           {"frame", -1, "", 90, -1, 81, 24},
        {"frame", -1, "", 170, -1, 81, 24},          {"frame", -1, "", 250, -1, 81, 24},
        {"frame", -1, "", 330, -1, 61, 24},          {"frame", -1, "", 390, -1, 900, 24},
        {"frame", -1, "", -1, 46, 1300, 24},         {"field", 901, "", 10, 3, 75, 18},
        {"box", 801, "Valve 1", 30, 48, 80, 20},     {"field", 902, "1000 V", 100, 3, 65, 18},
        {"field", 903, "", 180, 3, 65, 18},          {"field", 904, "", 260, 3, 65, 18},
        {"field", 905, "", 340, 3, 48, 18},          {"field", 906, "", 400, 3, 200, 18},
        {"button", 201, "&Run", 0, 22, 61, 25},      {"button", 202, "&Pause", 60, 22, 61, 25},
        {"button", 203, "&Stop", 120, 22, 61, 25},   {"button", 204, "&Meas", 180, 22, 61, 25},
        {"button", 205, "Va&lves", 240, 22, 61, 25}, {"button", 206, "&Descr", 300, 22, 61, 25},
        {"button", 102, "Open", 360, 22, 61, 25},    {"button", 103, "Save", 420, 22, 61, 25},
        {"button", 106, "Print", 480, 22, 61, 25},   {"button", 107, "Report", 540, 22, 61, 25},
        {"box", 802, "Valve 2", 130, 48, 80, 20},    {"box", 803, "Valve 3", 230, 48, 80, 20},
        {"box", 804, "Valve 4", 330, 48, 80, 20},
    };
    const auto& controls = w->controls().childControls();
    // Fatal on purpose: the loop indexes rows with the position in controls, so a longer control
    // list would read past the table.
    ASSERT_EQ(controls.size(), std::size(rows));
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const Row& r = rows[i];
        QWidget* c = controls[i];
        // Adds the kind and id to a failure in this pass, since the expectations below do not name
        // the row themselves.
        SCOPED_TRACE(std::string(r.kind) + " " + std::to_string(r.id));
        EXPECT_EQ(c->geometry(), QRect(r.x, r.y, r.width, r.height));
        EXPECT_EQ(c->parentWidget(), &w->surface());
        const std::string kind = r.kind;
        if (kind == "frame") {
            // The cast gives null for a widget of another class, so the fatal check has to come
            // before the first use of the pointer.
            auto* f = qobject_cast<QFrame*>(c);
            ASSERT_TRUE(f);
            EXPECT_EQ(f->frameShape(), QFrame::Box);
            EXPECT_EQ(f->palette().color(QPalette::WindowText), QColor(Qt::black));
        } else if (kind == "field") {
            // Compares pointers: the lookup by id must give the very widget found at this place in
            // creation order, not just one with the same text.
            EXPECT_EQ(c, w->controls().statusField(r.id));
            EXPECT_EQ(w->statusFieldText(r.id), r.text);
        } else if (kind == "button") {
            auto* b = qobject_cast<QPushButton*>(c);
            ASSERT_TRUE(b);
            EXPECT_EQ(b, w->controls().button(r.id));
            EXPECT_EQ(b->text(), QString(r.text));
            EXPECT_FALSE(b->isDefault());
        } else {
            auto* b = qobject_cast<QCheckBox*>(c);
            ASSERT_TRUE(b);
            EXPECT_EQ(b, w->controls().valveBox(r.id));
            EXPECT_EQ(b->text(), QString(r.text));
        }
    }
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Velmor"));
    EXPECT_FALSE(w->windowIcon().isNull());
    // The surface has the client size before the window is ever shown.
    EXPECT_EQ(w->surface().image().size(), QSize(MeasurementWindow::kInitialClientWidth,
                                                 MeasurementWindow::kInitialClientHeight));
    // The address is compared, not the content: what the modules draw through their services has
    // to land in the image the window shows.
    EXPECT_EQ(&rig.services().surface.image(), &w->surface().image());
}

TEST(WindowControls, ButtonsAndBoxesSendTheirCommand) {
    WindowRig rig;
    auto w = rig.makeWindow();
    std::vector<int> got;
    // The recorders go in after makeWindow(), because services() belongs to the program made last
    // and does not exist before that. The id is captured by value, as the loop variable is gone
    // when the click comes.
    for (int id : {201, 202, 203, 204, 205, 206, 102, 103, 106, 107, 801, 802, 803, 804})
        rig.services().commands.set(id, [&got, id] { got.push_back(id); });
    for (int id : {201, 202, 203, 204, 205, 206, 102, 103, 106, 107})
        w->controls().button(id)->click();
    for (int id : {801, 802, 803, 804}) w->controls().valveBox(id)->click();
    // Comparing the whole list checks the order too, and a control that sent its command twice or
    // sent that of a neighbour would fail here.
    EXPECT_EQ(got, (std::vector<int>{201, 202, 203, 204, 205, 206, 102, 103, 106, 107, 801, 802,
                                     803, 804}));
    // A click alone does not mark a valve box; the valve handler decides.
    EXPECT_FALSE(w->controls().valveBoxChecked(802));
    w->command(4711);  // an unknown command does nothing
}

TEST(WindowCommands, EveryCommandOfTheTableHasItsHandler) {
    WindowRig rig;
    auto w = rig.makeWindow();
    std::vector<int> ids = {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 201,
                            202, 203, 204, 205, 206, 207, 301, 302, 303, 304, 305, 306, 401, 402,
                            403, 501, 502, 601, 602, 603, 701, 702, 703, 801, 802, 803, 804};
    // The ids the Methods menu can use for its slots. All ten need a handler from the start, even
    // though a default configuration shows just 519.
    for (int id = 510; id <= 519; ++id) ids.push_back(id);
    // Not fatal, and the id is printed, so one run lists every id that lacks a handler.
    for (int id : ids) EXPECT_TRUE(rig.services().commands.has(id)) << id;
}

TEST(WindowSurfaceHooks, SizeAndMouseReachTheirHooks) {
    WindowRig rig;
    auto w = rig.makeWindow();
    std::vector<QSize> sizes;
    std::vector<SurfaceMouse> mice;
    int repaints = 0;
    // The hooks are lists, so a callback is added beside those already there. They capture this
    // test's locals by reference.
    w->events().resize.push_back([&](int width, int height) { sizes.emplace_back(width, height); });
    w->events().mouse.push_back([&](const SurfaceMouse& m) { mice.push_back(m); });
    w->events().repaint.push_back([&] { ++repaints; });
    w->show();
    w->resize(500, 340);  // the window; the layout gives the client area the rest
    // Showing and resizing a window leaves events in the queue; the sizes are not settled until
    // these have been delivered.
    QApplication::processEvents();
    ASSERT_FALSE(sizes.empty());
    // Showing and resizing may each report a size, so only the last one is compared, and the
    // number of reports is left open.
    EXPECT_EQ(sizes.back(), w->surface().size());
    // The menu bar takes its share from the height alone, so the full width of 500 reaches the
    // surface.
    EXPECT_EQ(w->surface().width(), 500);
    EXPECT_EQ(w->surface().image().size(), w->surface().size());
    EXPECT_GE(repaints, 1);  // a size change repaints the graph

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(120, 150), QPointF(120, 150),
                      Qt::RightButton, Qt::RightButton, Qt::ShiftModifier);
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and the hook has run when the call returns.
    QApplication::sendEvent(&w->surface(), &press);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(30, 200), QPointF(30, 200), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w->surface(), &dbl);
    // The double click is sent without the press that would come before it from a real mouse, so
    // exactly two records are due: one press and one double click.
    ASSERT_EQ(mice.size(), 2u);
    EXPECT_EQ(mice[0].kind, SurfaceMouse::Kind::Press);
    EXPECT_EQ(mice[0].x, 120);
    EXPECT_EQ(mice[0].y, 150);
    EXPECT_EQ(mice[0].button, Qt::RightButton);
    EXPECT_TRUE(mice[0].modifiers & Qt::ShiftModifier);
    EXPECT_EQ(mice[1].kind, SurfaceMouse::Kind::DoubleClick);
}

TEST(WindowMenu, EveryPopupTextAndId) {
    WindowRig rig;
    auto w = rig.makeWindow();
    struct Popup {
        const char* title;
        std::vector<std::pair<int, const char*>> items;
    };
    // Id 0 stands for a separator. The runs of spaces belong to the item text and set off the key
    // name, so they are compared exactly.
    const std::vector<Popup> menu = {
        {"&File",
         {{101, "&New"},
          {102, "&Open              F2"},
          {103, "&Save              F3"},
          {104, "Save &as..."},
          {0, ""},
          {105, "Page set&up"},
          {106, "&Print               F5"},
          {112, "Print pre&view\u2026"},
          {107, "&Report"},
          {0, ""},
          {110, "Export &graph\u2026"},
          {111, "&Export CSV\u2026"},
          {113, "Export AN&DI\u2026"},
          {0, ""},
          {108, "&Config write"},
          {0, ""},
          {109, "E&xit"}}},
        {"&Work",
         {{201, "&Run              R"},
          {202, "&Pause          P"},
          {203, "&Stop             S"},
          {0, ""},
          {204, "&Measurement"},
          {205, "&Valves"},
          {206, "&Description"},
          {0, ""},
          {207, "&Quantitation"},
          {208, "S&equence\u2026"}}},
        {"&Range",
         {{301, "&X axis               X"},
          {302, "&Y axis               Y"},
          {0, ""},
          {303, "Output &voltage"},
          {304, "&Current shift      C"},
          {0, ""},
          {305, "&Damping"},
          {306, "&Measurement period"}}},
        {"&Options",
         {{401, "&Voltage on if pause"},
          {402, "&Stop if max time"},
          {403, "&Using solenoid valves"}}},
        {"Methods",
         {{501, "&Insert method"}, {502, "&Delete method"}, {0, ""}, {519, "0 - Standard"}}},
        {"&Setup",
         {{601, "&Graph setup"}, {602, "&Voltage setup"}, {0, ""}, {603, "&Hardware calibration"}}},
        {"&Help", {{701, "&Help index       F1"}, {702, "&Module info"}, {703, "&About..."}}},
    };
    for (std::size_t p = 0; p < menu.size(); ++p) {
        // Popups are numbered from the left of the menu bar, starting at 0, in the order of the
        // table above.
        QMenu* m = w->menu().popup(int(p));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->title(), QString(menu[p].title));
        std::vector<int> ids;
        for (auto [id, text] : menu[p].items) {
            ids.push_back(id);
            // A separator has neither text nor action to look up; its place is checked by the
            // comparison of the id lists below.
            if (id) {
                EXPECT_EQ(w->menu().text(id), QString(text)) << id;
                // The key names are part of the text; no shortcut is added twice.
                EXPECT_TRUE(w->menu().action(id)->shortcut().isEmpty()) << id;
            }
        }
        EXPECT_EQ(w->menu().popupIds(int(p)), ids) << menu[p].title;
    }
    // Seven popups have the numbers 0 to 6, so 7 is the first number out of range and must give
    // null.
    EXPECT_EQ(w->menu().popup(7), nullptr);
    // Default options: "Stop if max time" and "Using solenoid valves" checked.
    EXPECT_FALSE(w->menu().isChecked(401));
    EXPECT_TRUE(w->menu().isChecked(402));
    EXPECT_TRUE(w->menu().isChecked(403));
    EXPECT_TRUE(w->menu().isChecked(519));
    // Triggering an item keeps the check mark the program set.
    int runs = 0;
    // The replacement handler only counts and leaves the option alone, so a mark that changed
    // could only come from the click itself.
    rig.services().commands.set(402, [&] { ++runs; });
    // Qt flips a checkable action when it is triggered. The item was checked before, so it must
    // still be checked afterwards, with the handler run once.
    w->menu().action(402)->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(w->menu().isChecked(402));
}

TEST(WindowMenu, AcceleratorsSendTheirCommandAsPlainKeysOnly) {
    WindowRig rig;
    auto w = rig.makeWindow();
    // Two keys share a command: both S and Escape send 203, so the fifteen keys reach fourteen
    // commands.
    const std::pair<int, int> keys[] = {
        {Qt::Key_R, 201},  {Qt::Key_P, 202},  {Qt::Key_S, 203},      {Qt::Key_M, 204},
        {Qt::Key_L, 205},  {Qt::Key_D, 206},  {Qt::Key_Escape, 203}, {Qt::Key_X, 301},
        {Qt::Key_Y, 302},  {Qt::Key_V, 303},  {Qt::Key_C, 304},      {Qt::Key_F1, 701},
        {Qt::Key_F2, 102}, {Qt::Key_F3, 103}, {Qt::Key_F5, 106}};
    std::vector<int> got;
    for (auto [key, id] : keys)
        rig.services().commands.set(id, [&got, id = id] { got.push_back(id); });
    // Sends the key straight to the target, so the window need not be shown or active and the
    // result is there when the call returns.
    auto press = [&](QWidget* target, int key, Qt::KeyboardModifiers mods) {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(target, &e);
    };
    for (auto [key, id] : keys) {
        got.clear();
        press(w.get(), key, Qt::NoModifier);
        EXPECT_EQ(got, std::vector<int>{id}) << "key " << key;
        // The same with a button focused: the window's table sees it first.
        got.clear();
        press(w->controls().button(204), key, Qt::NoModifier);
        EXPECT_EQ(got, std::vector<int>{id}) << "key " << key << " on a button";
        got.clear();
        // Three presses go into one check: a command sent by any of the three leaves an entry in
        // the list and fails it.
        press(w.get(), key, Qt::ShiftModifier);
        press(w.get(), key, Qt::ControlModifier);
        press(w.get(), key, Qt::AltModifier);
        EXPECT_TRUE(got.empty()) << "key " << key << " with a modifier";
    }
    got.clear();
    // Q is not in the table above, so a plain letter without an entry must send nothing.
    press(w.get(), Qt::Key_Q, Qt::NoModifier);
    EXPECT_TRUE(got.empty());
}

TEST(WindowMenu, AltAndALetterOpensItsPopupAndPressesNoButton) {
    // Alt+letter belongs to the menu bar; the buttons' "&" only underlines.
    const std::pair<Qt::Key, int> cases[] = {
        {Qt::Key_F, 0}, {Qt::Key_W, 1},  {Qt::Key_R, 2},  {Qt::Key_O, 3},  {Qt::Key_S, 5},
        {Qt::Key_H, 6}, {Qt::Key_P, -1}, {Qt::Key_M, -1}, {Qt::Key_L, -1}, {Qt::Key_D, -1}};
    // A new window for each key, because an open popup or a focus left over from one key would
    // change what the next one does. R and S have both a menu title and a button, and the menu
    // must win: Alt+R opens popup 2 and Alt+S popup 5. P, M, L and D have only a button (-1), and
    // nothing may happen.
    for (auto [key, popup] : cases) {
        const std::string name = "Alt+" + QKeySequence(key).toString().toStdString();
        WindowRig rig;
        auto w = rig.makeWindow();
        std::vector<int> got;
        for (int id : {201, 202, 203, 204, 205, 206, 102, 103, 106, 107})
            rig.services().commands.set(id, [&got, id] { got.push_back(id); });
        w->show();
        QApplication::setActiveWindow(w.get());
        // The menu bar and the focus checks need the active window. The window system may activate
        // it late, so the test waits, and gives up here if it never happens.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(w.get(), key, Qt::AltModifier);
        if (popup >= 0) {
            ASSERT_TRUE(w->menu().popup(popup)->isVisible()) << name;
            // Esc closes the popup and leaves the menu bar in keyboard mode;
            // the next Esc leaves that mode and is no Stop.
            QTest::keyClick(w->menu().popup(popup), Qt::Key_Escape);
            EXPECT_FALSE(w->menu().popup(popup)->isVisible()) << name;
            QTest::keyClick(w->menuBar(), Qt::Key_Escape);
            EXPECT_FALSE(w->menuBar()->hasFocus()) << name;
        }
        // Covers the Alt key and, where a popup opened, both Escapes as well: Escape is also the
        // accelerator of 203, so one that got through to the window would show up as a Stop.
        EXPECT_TRUE(got.empty()) << name;
        // A button's own Alt shortcut could move the focus to it without a click, which the list
        // of commands would not show.
        for (int id : {201, 202, 203, 204, 205, 206})
            EXPECT_FALSE(w->controls().button(id)->hasFocus()) << name << " " << id;
        // Out of the menu the plain keys are accelerators again.
        QTest::keyClick(w.get(), Qt::Key_P);
        EXPECT_EQ(got, std::vector<int>{202}) << name;
    }
}

TEST(WindowMessages, EveryCodeOfTheTable) {
    WindowRig rig;
    auto w = rig.makeWindow();
    struct Row {
        int code;
        const char* text;
        const char* caption;
        MessageIcon icon;
        MessageButtons buttons;
        int answer;
    };
    // The answers differ where the buttons allow it: No for code 3 and Cancel for code 100. That
    // shows the call hands back what the prompt answered rather than a fixed OK.
    const Row rows[] = {
        {1, "System not ready", "Velmor", MessageIcon::Exclamation, MessageButtons::Ok, kAnswerOk},
        {2, "System is used by other program", "Velmor", MessageIcon::Stop, MessageButtons::Ok,
         kAnswerOk},
        {3, "Data not saved. Save the file?", "Velmor", MessageIcon::Exclamation,
         MessageButtons::YesNoCancel, kAnswerNo},
        {4, "Cannot write. Full disk.", "Velmor", MessageIcon::Exclamation, MessageButtons::Ok,
         kAnswerOk},
        {5, "Invalid value of current", "Velmor", MessageIcon::Exclamation, MessageButtons::Ok,
         kAnswerOk},
        {7, "Invalid value of time", "Velmor", MessageIcon::Exclamation, MessageButtons::Ok,
         kAnswerOk},
        {8, "Invalid value of period", "Velmor", MessageIcon::Exclamation, MessageButtons::Ok,
         kAnswerOk},
        {9, "Invalid value of voltage", "Velmor", MessageIcon::Exclamation, MessageButtons::Ok,
         kAnswerOk},
        {10, "Invalid value of damping", "Velmor", MessageIcon::Exclamation, MessageButtons::Ok,
         kAnswerOk},
        {100, "Do not change this data!", "Hardware calibration", MessageIcon::Stop,
         MessageButtons::OkCancel, kAnswerCancel},
    };
    for (const Row& r : rows) {
        rig.prompts.messages.clear();
        // The answer is put in place before the call, since the scripted prompt has to reply while
        // showMessageCode is still running.
        rig.prompts.messageAnswers = {r.answer};
        EXPECT_EQ(w->showMessageCode(r.code), r.answer) << r.code;
        ASSERT_EQ(rig.prompts.messages.size(), 1u) << r.code;
        const MessageRequest& m = rig.prompts.messages[0];
        EXPECT_EQ(m.text, QString(r.text));
        EXPECT_EQ(m.caption, QString(r.caption));
        EXPECT_EQ(m.icon, r.icon) << r.code;
        EXPECT_EQ(m.buttons, r.buttons) << r.code;
        EXPECT_EQ(m.owner, w.get());
    }
    rig.prompts.messages.clear();
    // Codes just outside the table and in its gap at 6. They return 0 and open no box, which the
    // check on the empty list confirms.
    for (int code : {0, 6, 11, 99, 101, -1}) EXPECT_EQ(w->showMessageCode(code), 0) << code;
    EXPECT_TRUE(rig.prompts.messages.empty());
}

TEST(WindowAskSave, CleanYesNoCancelAndACancelledSave) {
    struct Case {
        const char* name;
        bool modified;
        int answer;
        bool saveSucceeds;
        bool expected;
        int saves;
    };
    // Expected tells the caller whether it may go on. No goes on without a save, Cancel does not,
    // and Yes depends on the save: with the flag still set after command 103, the answer is false.
    const Case cases[] = {
        {"clean", false, 0, true, true, 0},
        {"yes, saved", true, kAnswerYes, true, true, 1},
        {"yes, save cancelled", true, kAnswerYes, false, false, 1},
        {"no", true, kAnswerNo, true, true, 0},
        {"cancel", true, kAnswerCancel, true, false, 0},
    };
    for (const Case& c : cases) {
        WindowRig rig;
        auto w = rig.makeWindow();
        int saves = 0;
        // Takes the place of Save. A handler returns nothing, so the modified flag is the only
        // sign of success: cleared for a completed save, left set for one the user cancelled.
        rig.services().commands.set(103, [&] {
            ++saves;
            if (c.saveSucceeds) arrange(w->session()).dataModified() = false;
        });
        arrange(w->session()).dataModified() = c.modified;
        arrange(w->session()).points().append(DataPoint{1.0, 2e-7});
        // Answer 0 means that no question is due, so none is queued; the number of messages below
        // confirms that none was asked.
        if (c.answer) rig.prompts.messageAnswers = {c.answer};
        EXPECT_EQ(w->session().askSaveChanges(), c.expected) << c.name;
        EXPECT_EQ(saves, c.saves) << c.name;
        EXPECT_EQ(rig.prompts.messages.size(), c.modified ? 1u : 0u) << c.name;
        EXPECT_EQ(w->session().points().size(), 1u) << c.name;  // the question never drops data
        if (!c.expected) {
            EXPECT_TRUE(w->session().dataModified()) << c.name;
        }
    }
}

TEST(WindowValves, SetValvesOnlyWithTheOptionOn) {
    WindowRig rig;
    auto w = rig.makeWindow();
    // Start-up sent the default stop pattern (valve 1 energised).
    EXPECT_EQ(rig.instrument.bytesTo(module::kValves), std::vector<int>{1});
    EXPECT_TRUE(w->controls().valveBoxChecked(801));
    // Forgets the start-up traffic, so that bytesTo() below gives only what setValves sends.
    rig.instrument.calls.clear();

    // 0b10100110 is 0xA6. Its low four bits are 0110, and bit k belongs to box 801 + k, so boxes
    // 802 and 803 are checked and 801 and 804 are not. The upper bits still go to the controller
    // and stay in valvePattern().
    w->session().setValves(0b1010'0110);  // bits 4..7 have no box
    EXPECT_EQ(rig.instrument.bytesTo(module::kValves), std::vector<int>{0xA6});
    EXPECT_EQ(w->session().valvePattern(), 0xA6);
    const bool want[] = {false, true, true, false};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(w->controls().valveBoxChecked(801 + k), want[k]) << k;

    rig.instrument.calls.clear();
    arrange(w->session()).settings().setUsingValves(false);
    // With the option off the call must change nothing at all. If the pattern or the boxes
    // followed, the window would show a valve state that was never sent.
    w->session().setValves(0b0001);
    EXPECT_TRUE(rig.instrument.bytesTo(module::kValves).empty());
    EXPECT_EQ(w->session().valvePattern(), 0xA6);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(w->controls().valveBoxChecked(801 + k), want[k]) << k;
}

TEST(WindowStartup, WithoutValvesNothingGoesToTheValveController) {
    WindowRig rig;
    Configuration cfg = Configuration::defaults();
    cfg.settings.setUsingValves(false);
    // The file is written from the image, not from the settings beside it, so the changed settings
    // have to be copied back or the option would stay on in velmor.ini.
    cfg.image.setSettings(cfg.settings);
    writeConfig(rig.path(), cfg.image);
    auto w = rig.makeWindow();
    EXPECT_TRUE(rig.instrument.bytesTo(module::kValves).empty());
    for (int id = 801; id <= 804; ++id) EXPECT_FALSE(w->controls().valveBoxChecked(id));
    EXPECT_FALSE(w->menu().isChecked(403));
}

TEST(WindowStartup, DefaultsWithoutVelmorIniAndNoFileLeftBehind) {
    WindowRig rig;
    {
        auto w = rig.makeWindow();
        // A missing file counts as no error and gives the defaults, unlike a file that is there
        // but cannot be read.
        EXPECT_FALSE(w->session().configError());
        EXPECT_EQ(w->session().method().timeMaxText(), "100 s");
        EXPECT_EQ(w->session().method().currentMinText(), "-1");
        EXPECT_EQ(w->session().method().voltageText(), "1000 V");
        EXPECT_DOUBLE_EQ(w->session().method().period(), 1.0);
        EXPECT_DOUBLE_EQ(w->session().timeAxis().max, 100.0);
        // The axis maximum has been through the rounding of roundReal6, so the expected value goes
        // through it as well and can be compared exactly.
        EXPECT_EQ(w->session().currentAxis().max, roundReal6(1e-6));
        EXPECT_DOUBLE_EQ(w->session().outputVoltage(), 1000.0);
        EXPECT_EQ(w->statusFieldText(902), "1000 V");
        EXPECT_EQ(w->session().runState(), RunState::Idle);
        EXPECT_FALSE(w->session().dataModified());
        EXPECT_TRUE(w->session().untitled());
        EXPECT_EQ(rig.services().methods.ids(), std::vector<int>{519});
        EXPECT_EQ(w->menu().text(519), QStringLiteral("0 - Standard"));
        EXPECT_EQ(w->session().startupDirectory(), rig.path());
        w->close();
        EXPECT_TRUE(w->closed());
    }
    // Checked after the window is closed and destroyed, so a write during either step would be
    // noticed.
    EXPECT_FALSE(QFile::exists(rig.dir.filePath("velmor.ini")));
}

TEST(WindowStartup, MethodsItemsFollowHighestSlot) {
    WindowRig rig;
    Configuration cfg = Configuration::defaults();
    // Slot s has the menu id 519 - s, and its number in the text is the highest slot minus s. With
    // highest slot 2, slot 2 becomes 517 "0 - Standard", slot 1 becomes 518 "1 - A" and slot 0
    // becomes 519 "2 - B". The last slot thus comes first in the menu.
    cfg.image.setHighestSlot(2);
    // Slot 1 is current, so 518 carries the check mark and its method supplies the voltage at
    // start-up.
    cfg.image.setCurrentSlot(1);
    cfg.image.setMethodName(0, "B");
    cfg.image.setMethodName(1, "A");
    cfg.image.setMethodName(2, "Standard");
    // A copy of the default method with one text changed, so the voltage seen below can only come
    // from slot 1.
    MethodParams a = cfg.method;
    a.setVoltageText("250 mV");
    cfg.image.setMethodSlot(1, a);
    writeConfig(rig.path(), cfg.image);
    auto w = rig.makeWindow();
    EXPECT_EQ(rig.services().methods.ids(), (std::vector<int>{517, 518, 519}));
    EXPECT_EQ(w->menu().text(517), QStringLiteral("0 - Standard"));
    EXPECT_EQ(w->menu().text(518), QStringLiteral("1 - A"));
    EXPECT_EQ(w->menu().text(519), QStringLiteral("2 - B"));
    EXPECT_FALSE(w->menu().isChecked(517));
    EXPECT_TRUE(w->menu().isChecked(518));
    EXPECT_FALSE(w->menu().isChecked(519));
    EXPECT_EQ(w->statusFieldText(902), "250 mV");
    // The unit in the text counts: "250 mV" must arrive as 0.25 V, while the field keeps the text
    // as entered.
    EXPECT_NEAR(w->session().outputVoltage(), 0.25, 1e-9);
}

TEST(WindowStartup, UnreadableVelmorIniIsReportedAndNothingIsSent) {
    WindowRig rig;
    {
        // The inner scope closes the stream, so the bytes are in the file before the window reads
        // it.
        std::ofstream out(rig.path() + "/velmor.ini", std::ios::binary);
        out << "too short";
    }
    auto w = rig.makeWindow();
    // Fatal, because the next lines look inside the error and there must be one.
    ASSERT_TRUE(w->session().configError());
    EXPECT_NE(w->session().configError()->path.find(rig.path()), std::string::npos);
    EXPECT_FALSE(w->session().configError()->reason.empty());
    // Not one call of any kind, whereas a normal start sends at least the valve pattern.
    EXPECT_TRUE(rig.instrument.calls.empty());
}

// Counts the Stops the session carries out: each begins by ending the run
// drawing.
class StopCounter : public SessionObserver {
  public:
    // Keeps references to the session and the counter variable, so both must outlive this object.
    // The tests declare it after them for that reason.
    StopCounter(Session& session, int& stops) : session_(session), stops_(stops) {
        session_.addObserver(this);
    }
    // Takes itself off the list, or the session would go on calling an observer that no longer
    // exists.
    ~StopCounter() override { session_.removeObserver(this); }
    void runEnded() override { ++stops_; }

  private:
    Session& session_;
    int& stops_;
};
// The result must be kept: a dropped one would remove the observer at once, and the count would
// stay 0 however often the session stopped. On the heap the object keeps the address it
// registered.
[[nodiscard]] std::unique_ptr<StopCounter> countStops(MeasurementWindow& w, int& stops) {
    return std::make_unique<StopCounter>(w.session(), stops);
}

TEST(WindowClose, ExitWithAndWithoutUnsavedData) {
    struct Case {
        const char* name;
        bool modified;
        int answer;
        bool closes;
    };
    // Only Cancel keeps the window open. With No the data are given up, and the window closes just
    // as it does with nothing to save.
    const Case cases[] = {{"clean", false, 0, true},
                          {"unsaved, no", true, kAnswerNo, true},
                          {"unsaved, cancel", true, kAnswerCancel, false}};
    for (const Case& c : cases) {
        WindowRig rig;
        auto w = rig.makeWindow();
        w->show();
        int stops = 0;
        const auto counter = countStops(*w, stops);
        arrange(w->session()).dataModified() = c.modified;
        arrange(w->session()).points().append(DataPoint{0.5, 1e-7});
        // Taken before the exit command, so the cancelled case can show that the question left the
        // run state alone.
        const RunState stateBefore = w->session().runState();
        if (c.answer) rig.prompts.messageAnswers = {c.answer};
        w->command(cmd::kExit);
        EXPECT_EQ(rig.prompts.messages.size(), c.modified ? 1u : 0u) << c.name;
        EXPECT_EQ(w->closed(), c.closes) << c.name;
        EXPECT_EQ(w->isVisible(), !c.closes) << c.name;
        // The Stop belongs to the close sequence and may only come after the question is settled:
        // a cancelled exit must not end a run.
        EXPECT_EQ(stops, c.closes ? 1 : 0) << c.name;
        // Closing also empties the points, while a cancelled exit keeps the one added above.
        EXPECT_EQ(w->session().points().size(), c.closes ? 0u : 1u) << c.name;
        if (!c.closes) {
            EXPECT_EQ(w->session().runState(), stateBefore);
            EXPECT_TRUE(w->session().dataModified());
        }
    }
}

TEST(WindowClose, TheSequenceRunsOnceWhateverCloses) {
    WindowRig rig;
    auto w = rig.makeWindow();
    w->show();
    int stops = 0, closes = 0;
    const auto counter = countStops(*w, stops);
    w->events().onClose.push_back([&] { ++closes; });
    // Gives the close sequence a running timer to stop; without it the check on
    // samplingTimerActive() would prove nothing.
    w->startSamplingTimer(100);
    // Three ways to close, one after the other. The first runs the sequence, and the later two
    // must find it done and leave all the counts at 1.
    w->menu().action(cmd::kExit)->trigger();  // menu 109
    w->close();                               // the close box
    w->command(cmd::kExit);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(w->closeSequenceRuns(), 1);
    EXPECT_FALSE(w->session().samplingTimerActive());
    // Keys reach no command once the window is closed.
    int runs = 0;
    // The command table still works here, as the rig keeps the program alive after the window has
    // closed. The key therefore has a handler it could reach, and only the closed window holds it
    // back.
    rig.services().commands.set(201, [&] { ++runs; });
    QKeyEvent e(QEvent::KeyPress, Qt::Key_R, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &e);
    EXPECT_EQ(runs, 0);
}

TEST(WindowClose, TheDesktopSessionEnding) {
    struct Case {
        const char* name;
        bool interaction;
        int answer;
        bool goOn;
    };
    const Case cases[] = {{"cancel keeps the session and the data", true, kAnswerCancel, false},
                          {"no ends it", true, kAnswerNo, true},
                          {"no interaction allowed", false, 0, true}};
    for (const Case& c : cases) {
        WindowRig rig;
        auto w = rig.makeWindow();
        w->show();
        int stops = 0;
        const auto counter = countStops(*w, stops);
        arrange(w->session()).dataModified() = true;
        if (c.answer) rig.prompts.messageAnswers = {c.answer};
        // The argument says whether the user may be asked, and the result whether the desktop may
        // go on ending. Without interaction the unsaved data bring no question, and the window
        // closes at once.
        EXPECT_EQ(w->endSession(c.interaction), c.goOn) << c.name;
        EXPECT_EQ(w->closed(), c.goOn) << c.name;
        EXPECT_EQ(rig.prompts.messages.size(), c.interaction ? 1u : 0u) << c.name;
        EXPECT_EQ(stops, c.goOn ? 1 : 0) << c.name;
        // Closing the window afterwards runs the sequence only if it has not run.
        rig.prompts.messageAnswers = {kAnswerNo};
        // After Cancel the data are still modified, so this close asks again and gets the No
        // queued above. In the other two cases the window is already closed.
        w->close();
        EXPECT_TRUE(w->closed()) << c.name;
        // One Stop in all three cases: 0 + 1 after Cancel, and 1 + 0 where endSession had already
        // closed the window.
        EXPECT_EQ(stops, 1) << c.name;
    }
}

TEST(WindowReset, ResetMeasurementStopsAndEmpties) {
    WindowRig rig;
    auto w = rig.makeWindow();
    int stops = 0;
    const auto counter = countStops(*w, stops);
    // Moves the method, status fields, flags and caption away from their starting values, so that
    // each check after the reset sees a real change.
    arrange(w->session()).method().setTimeMinText("20 s");
    arrange(w->session()).points().append(DataPoint{1.0, 1e-7});
    for (int id : {903, 904, 905}) w->controls().status().set(id, "x");
    w->controls().status().set(902, "5 V");
    arrange(w->session()).dataModified() = true;
    arrange(w->session()).untitled() = false;
    w->showCaption("Velmor - run.vlm");
    w->session().resetMeasurement();
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(w->session().method().timeMinText(), "0");
    EXPECT_DOUBLE_EQ(w->session().timeAxis().min, 0.0);
    EXPECT_TRUE(w->session().points().empty());
    for (int id : {903, 904, 905}) EXPECT_EQ(w->statusFieldText(id), "");
    // Field 902 shows the output voltage, which is no result of the run, so the reset leaves it
    // while 903 to 905 are emptied.
    EXPECT_EQ(w->statusFieldText(902), "5 V");
    EXPECT_FALSE(w->session().dataModified());
    EXPECT_TRUE(w->session().untitled());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Velmor"));
}

// A reading beyond the range is marked beside the status fields once per
// run, with no message box, and the run goes on; a fresh run takes it away.
TEST(WindowStatus, AReadingBeyondTheRangeIsMarkedAndTheRunGoesOn) {
    WindowRig rig;
    rig.instrument.clock = &rig.clock;  // each reading takes 1 ms
    auto w = rig.makeWindow();
    QLabel* mark = w->controls().deviceNotice();
    ASSERT_NE(mark, nullptr);
    const std::string text =
        "current meter on serial:/dev/ttyUSB0: a reading beyond the range (+9.9E37), stored as "
        "the full scale 2e-06 A";
    w->command(201);
    ASSERT_EQ(w->session().runState(), RunState::Measuring);
    // One step of the run: the clock goes forward by 1000 ms, the session takes its turn, and
    // events still queued are delivered before the window is looked at.
    auto tick = [&] {
        rig.clock.advance(1000);
        w->session().tick();
        QCoreApplication::processEvents();
    };
    tick();
    EXPECT_TRUE(mark->isHidden());
    rig.instrument.meterNotice = text;
    tick();
    // The fake hands out a notice once and then forgets it, so it has to be set again for the
    // second reading beyond the range.
    rig.instrument.meterNotice = text;
    tick();
    EXPECT_FALSE(mark->isHidden());
    EXPECT_EQ(mark->text(), "Beyond the range");
    EXPECT_EQ(mark->toolTip().toStdString(), text);
    // The mark sits level with the status fields and must leave room for the journal warning, so
    // that both can be read at the same time.
    EXPECT_EQ(mark->geometry().top(), w->controls().statusField(901)->geometry().top());
    EXPECT_FALSE(mark->geometry().intersects(w->controls().journalWarning()->geometry()));
    EXPECT_TRUE(rig.prompts.messages.empty());
    EXPECT_EQ(w->session().runState(), RunState::Measuring);
    // Three ticks give three points: the two readings with a notice are stored like the first, and
    // none is dropped.
    EXPECT_EQ(w->session().points().size(), 3u);
    w->command(203);
    EXPECT_FALSE(mark->isHidden());  // still to be seen after Stop
    // Clears the flag so that the second Run finds no unsaved data to ask about; no answer is
    // queued for such a question.
    arrange(w->session()).dataModified() = false;
    w->command(201);
    EXPECT_TRUE(mark->isHidden());
    w->command(203);
}

TEST(WindowConfig, OnlyConfigWriteWritesVelmorIni) {
    WindowRig rig;
    Configuration cfg = Configuration::defaults();
    writeConfig(rig.path(), cfg.image);
    const std::string ini = rig.path() + "/velmor.ini";
    const auto before = readBytes(ini);
    {
        auto w = rig.makeWindow();
        // Both changes stay in memory: they alter the session and go away with this window.
        arrange(w->session()).method().setTimeMaxText("300 s");
        arrange(w->session()).settings().setStopIfMaxTime(false);
        w->close();
    }
    EXPECT_EQ(readBytes(ini), before);  // exit without "Config write" changes nothing

    auto w = rig.makeWindow();
    // Set again, because this second window started from the unchanged file and knows nothing of
    // the first one's edits.
    arrange(w->session()).method().setTimeMaxText("300 s");
    w->controls().status().set(901, "   Pause");
    // A successful write is silent: no message appears, and field 901 gets back the text it had
    // before.
    w->command(cmd::kConfigWrite);
    EXPECT_TRUE(rig.prompts.messages.empty());
    EXPECT_EQ(w->statusFieldText(901), "   Pause");  // restored after "  Writting"
    auto load = loadConfiguration(rig.path());
    // The result holds either a configuration or something else; std::get below would throw on the
    // wrong one, so the test stops here first.
    ASSERT_TRUE(std::holds_alternative<Configuration>(load));
    const Configuration& written = std::get<Configuration>(load);
    // The edited method has to end up in the slot the image names as current, which is where the
    // next start takes it from.
    EXPECT_EQ(written.image.methodSlot(written.image.currentSlot()).timeMaxText(), "300 s");
}

TEST(WindowConfig, AFailedConfigWriteSaysWhereAndKeepsRunning) {
    WindowRig rig;
    Configuration cfg = Configuration::defaults();
    writeConfig(rig.path(), cfg.image);
    const std::string ini = rig.path() + "/velmor.ini";
    const auto before = readBytes(ini);
    auto w = rig.makeWindow();
    arrange(w->session()).method().setTimeMaxText("300 s");
    // Makes the first write of the next save fail as if the disk were full, with no need to fill a
    // real one.
    SaveFaultPlan plan;
    plan.failAtWrite = 1;
    plan.diskFull = true;
    setSaveFaultPlan(plan);
    w->command(cmd::kConfigWrite);
    // The plan is set through a free function and not held by the rig, so it would outlast this
    // test. It is cleared before the fatal check below, which could otherwise leave it active for
    // later saves.
    clearSaveFaultPlan();
    ASSERT_EQ(rig.prompts.messages.size(), 1u);
    EXPECT_TRUE(rig.prompts.messages[0].text.contains(QString::fromStdString(rig.path())));
    EXPECT_EQ(rig.prompts.messages[0].caption, QStringLiteral("Velmor"));
    // The old file must survive a failed write byte for byte, so the settings of the last good
    // write are not lost.
    EXPECT_EQ(readBytes(ini), before);
    EXPECT_FALSE(w->closed());
    // A second try, now with room, writes it.
    w->command(cmd::kConfigWrite);
    // The edit was kept in memory through the failure, so the second write has something new to
    // store and the file differs from before.
    EXPECT_NE(readBytes(ini), before);
}

}  // namespace
