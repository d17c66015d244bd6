// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/ui/window_controls.h"

#include <QCheckBox>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>

#include "core/command_ids.h"
#include "core/control_ids.h"
#include "platform/template_dialog.h"

namespace velmor {

namespace {

// The child controls: kind, id, caption, x, y, w, h, in creation order.
enum class Kind { Frame, Field, Button, Box };
// The id is the key for finding a control, the argument passed to `onCommand` and the number in
// the object name. Frames carry -1 and take part in none of this.
struct ControlRow {
    Kind kind;
    int id;
    const char* caption;
    int x, y, w, h;
};
// Qt stacks later siblings above earlier ones, so the frames must stay ahead of the fields and
// boxes that lie on them. Neighbours overlap by one pixel: the first frame covers x from -1 to 90
// and the second starts at 90. The buttons do the same, 61 wide at steps of 60.
constexpr ControlRow kControls[] = {
    {Kind::Frame, -1, "", -1, -1, 92, 24},
    {Kind::Frame, -1, "", 90, -1, 81, 24},
    {Kind::Frame, -1, "", 170, -1, 81, 24},
    {Kind::Frame, -1, "", 250, -1, 81, 24},
    {Kind::Frame, -1, "", 330, -1, 61, 24},
    {Kind::Frame, -1, "", 390, -1, 900, 24},
    {Kind::Frame, -1, "", -1, 46, 1300, 24},
    {Kind::Field, status_field::kStatus, "", 10, 3, 75, 18},
    {Kind::Box, valve_box::id(0), "Valve 1", 30, 48, 80, 20},
    {Kind::Field, status_field::kVoltage, "", 100, 3, 65, 18},
    {Kind::Field, status_field::kTime, "", 180, 3, 65, 18},
    {Kind::Field, status_field::kCurrent, "", 260, 3, 65, 18},
    {Kind::Field, status_field::kPoints, "", 340, 3, 48, 18},
    {Kind::Field, status_field::kReadout, "", 400, 3, 200, 18},
    {Kind::Button, cmd::kRun, "&Run", 0, 22, 61, 25},
    {Kind::Button, cmd::kPause, "&Pause", 60, 22, 61, 25},
    {Kind::Button, cmd::kStop, "&Stop", 120, 22, 61, 25},
    {Kind::Button, cmd::kParameters, "&Meas", 180, 22, 61, 25},
    {Kind::Button, cmd::kValves, "Va&lves", 240, 22, 61, 25},
    {Kind::Button, cmd::kDescription, "&Descr", 300, 22, 61, 25},
    {Kind::Button, cmd::kOpen, "Open", 360, 22, 61, 25},
    {Kind::Button, cmd::kSave, "Save", 420, 22, 61, 25},
    {Kind::Button, cmd::kPrint, "Print", 480, 22, 61, 25},
    {Kind::Button, cmd::kReport, "Report", 540, 22, 61, 25},
    {Kind::Box, valve_box::id(1), "Valve 2", 130, 48, 80, 20},
    {Kind::Box, valve_box::id(2), "Valve 3", 230, 48, 80, 20},
    {Kind::Box, valve_box::id(3), "Valve 4", 330, 48, 80, 20},
};

// Check boxes whose mark only the program sets (SetValves and the manual
// valve handler decide what they show).
class ValveCheckBox : public QCheckBox {
  public:
    using QCheckBox::QCheckBox;

  protected:
    // A click on a Qt button calls this to flip the mark and then emits clicked. Left empty, it
    // keeps the mark while the click is still reported; setChecked works as usual.
    void nextCheckState() override {}
};

// The size is in pixels because the controls have fixed pixel geometry; a point size would grow
// with the screen's resolution setting and overrun it.
QFont controlFont() {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(12);
    return f;
}

}  // namespace

// Every control is created as a child of `surface`, which owns and deletes it, so the maps and
// lists here hold plain pointers. `window` is the context of the connections, which end when it is
// destroyed.
WindowControls::WindowControls(QWidget& window, QWidget& surface,
                               std::function<void(int id)> onCommand)
    : status_(window) {
    const QFont font = controlFont();
    for (const ControlRow& c : kControls) {
        QWidget* w = nullptr;
        const QString caption = QString::fromUtf8(c.caption);
        const int id = c.id;
        switch (c.kind) {
            case Kind::Frame:
                w = makeBlackFrame(&surface);
                break;
            case Kind::Field: {
                auto* l = new QLabel(&surface);
                l->setTextFormat(Qt::PlainText);
                l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                // Mouse events over the label go to the widget beneath, as if the label were not
                // there.
                l->setAttribute(Qt::WA_TransparentForMouseEvents);
                status_.add(id, *l);
                w = l;
                break;
            }
            case Kind::Button: {
                auto* b = new QPushButton(caption, &surface);
                b->setAutoDefault(false);
                b->setDefault(false);
                // The "&" of a caption only underlines its letter: in the main
                // window Alt+letter belongs to the menu bar ("&Run" would take
                // Alt+R from "&Range", "&Stop" Alt+S from "&Setup").
                b->setShortcut(QKeySequence());
                QObject::connect(b, &QPushButton::clicked, &window,
                                 [onCommand, id] { onCommand(id); });
                buttons_[id] = b;
                w = b;
                break;
            }
            case Kind::Box: {
                auto* b = new ValveCheckBox(caption, &surface);
                b->setCheckable(true);
                // Connected to clicked and not to toggled: setChecked emits only the latter, so
                // setValveBoxes can update the marks without sending commands.
                QObject::connect(b, &QCheckBox::clicked, &window,
                                 [onCommand, id] { onCommand(id); });
                valveBoxes_[id] = b;
                w = b;
                break;
            }
        }
        w->setFont(font);
        w->setGeometry(c.x, c.y, c.w, c.h);
        // A field with id 901 is named "control901".
        if (id >= 0) w->setObjectName(QStringLiteral("control%1").arg(id));
        controls_.push_back(w);
    }
    // Beside the status fields, seen only while the run is not protected;
    // after it, once a run met a reading beyond the range.
    journalWarning_ = createStatusMark(surface, "journalWarning", 610);
    // The readout field ends at 600, the first mark covers 610 to 810 and this one starts at 820,
    // so the two can be seen together.
    deviceNotice_ = createStatusMark(surface, "deviceNotice", 820);
}

// The marks are kept out of `controls_` and `status_`, so childControls and statusField do not
// return them.
QLabel* WindowControls::createStatusMark(QWidget& surface, const char* name, int x) {
    auto* mark = new QLabel(&surface);
    mark->setObjectName(QLatin1String(name));
    mark->setTextFormat(Qt::PlainText);
    mark->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    mark->setFont(controlFont());
    QPalette p = mark->palette();
    p.setColor(QPalette::WindowText, QColor(0xc0, 0, 0));
    mark->setPalette(p);
    mark->setGeometry(x, 3, 200, 18);
    // An explicit hide also keeps the mark hidden when its parent is shown; it appears only after
    // its own show.
    mark->hide();
    return mark;
}

// Uses find because operator[] would add an empty entry for an unknown id. Such an id gives null,
// which callers must check.
QPushButton* WindowControls::button(int id) const {
    auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

QCheckBox* WindowControls::valveBox(int id) const {
    auto it = valveBoxes_.find(id);
    return it == valveBoxes_.end() ? nullptr : it->second;
}

// Each call sets every box, clearing as well as marking: a pattern of 5 marks Valve 1 and Valve 3
// and clears Valve 2 and Valve 4.
void WindowControls::setValveBoxes(std::uint8_t pattern) {
    for (int k = 0; k < valve_box::kCount; ++k)
        if (QCheckBox* b = valveBox(valve_box::id(k))) b->setChecked(pattern & (1u << k));
}

// An unknown id gives false, the same answer as an unmarked box.
bool WindowControls::valveBoxChecked(int id) const {
    QCheckBox* b = valveBox(id);
    return b && b->isChecked();
}

}  // namespace velmor
