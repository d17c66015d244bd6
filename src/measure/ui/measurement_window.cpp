// SPDX-License-Identifier: GPL-3.0-or-later
#include "measure/ui/measurement_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSessionManager>
#include <QTimer>
#include <chrono>

#include "core/text_encoding.h"
#include "icons.h"
#include "main_menu.h"
#include "platform/prompts.h"
#include "valves/methods.h"

namespace velmor {

namespace {

std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct MessageRow {
    int code;
    const char* text;
    const char* caption;
    MessageIcon icon;
    MessageButtons buttons;
};

// The program's message table (ShowMessageCode).
constexpr MessageRow kMessages[] = {
    {1, "System not ready", "Velmor", MessageIcon::Exclamation, MessageButtons::Ok},
    {2, "System is used by other program", "Velmor", MessageIcon::Stop, MessageButtons::Ok},
    {3, "Data not saved. Save the file?", "Velmor", MessageIcon::Exclamation,
     MessageButtons::YesNoCancel},
    {4, "Cannot write. Full disk.", "Velmor", MessageIcon::Exclamation, MessageButtons::Ok},
    {5, "Invalid value of current", "Velmor", MessageIcon::Exclamation, MessageButtons::Ok},
    {7, "Invalid value of time", "Velmor", MessageIcon::Exclamation, MessageButtons::Ok},
    {8, "Invalid value of period", "Velmor", MessageIcon::Exclamation, MessageButtons::Ok},
    {9, "Invalid value of voltage", "Velmor", MessageIcon::Exclamation, MessageButtons::Ok},
    {10, "Invalid value of damping", "Velmor", MessageIcon::Exclamation, MessageButtons::Ok},
    {100, "Do not change this data!", "Hardware calibration", MessageIcon::Stop,
     MessageButtons::OkCancel},
};

// The child controls: kind, id, caption, x, y, w, h, in creation order.
enum class Kind { Frame, Field, Button, Box };
struct ControlRow {
    Kind kind;
    int id;
    const char* caption;
    int x, y, w, h;
};
constexpr ControlRow kControls[] = {
    {Kind::Frame, -1, "", -1, -1, 92, 24},           {Kind::Frame, -1, "", 90, -1, 81, 24},
    {Kind::Frame, -1, "", 170, -1, 81, 24},          {Kind::Frame, -1, "", 250, -1, 81, 24},
    {Kind::Frame, -1, "", 330, -1, 61, 24},          {Kind::Frame, -1, "", 390, -1, 900, 24},
    {Kind::Frame, -1, "", -1, 46, 1300, 24},         {Kind::Field, 901, "", 10, 3, 75, 18},
    {Kind::Box, 801, "Valve 1", 30, 48, 80, 20},     {Kind::Field, 902, "", 100, 3, 65, 18},
    {Kind::Field, 903, "", 180, 3, 65, 18},          {Kind::Field, 904, "", 260, 3, 65, 18},
    {Kind::Field, 905, "", 340, 3, 48, 18},          {Kind::Field, 906, "", 400, 3, 200, 18},
    {Kind::Button, 201, "&Run", 0, 22, 61, 25},      {Kind::Button, 202, "&Pause", 60, 22, 61, 25},
    {Kind::Button, 203, "&Stop", 120, 22, 61, 25},   {Kind::Button, 204, "&Meas", 180, 22, 61, 25},
    {Kind::Button, 205, "Va&lves", 240, 22, 61, 25}, {Kind::Button, 206, "&Descr", 300, 22, 61, 25},
    {Kind::Button, 102, "Open", 360, 22, 61, 25},    {Kind::Button, 103, "Save", 420, 22, 61, 25},
    {Kind::Button, 106, "Print", 480, 22, 61, 25},   {Kind::Button, 107, "Report", 540, 22, 61, 25},
    {Kind::Box, 802, "Valve 2", 130, 48, 80, 20},    {Kind::Box, 803, "Valve 3", 230, 48, 80, 20},
    {Kind::Box, 804, "Valve 4", 330, 48, 80, 20},
};

// Check boxes whose mark only the program sets (SetValves and the manual
// valve handler decide what they show).
class ValveCheckBox : public QCheckBox {
  public:
    using QCheckBox::QCheckBox;

  protected:
    void nextCheckState() override {}
};

QFont controlFont() {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(12);
    return f;
}

}  // namespace

MeasurementWindow::MeasurementWindow(Session& session, const WindowSeams& seams, QWidget* parent)
    : QMainWindow(parent), session_(session), seams_(seams) {
    constructedAtMs_ = steadyMs();
    // 1. A frame window with the title "Velmor" and the menu "MENU_1".
    QMainWindow::setWindowTitle(QStringLiteral("Velmor"));
    setObjectName(QStringLiteral("MeasurementWindow"));
    createMenu();
    // 2. The icon; double clicks reach the client area (WindowSurface).
    setWindowIcon(velmorIcon("ICON_1"));
    // 3. The PointCollection is a member, empty, capacity 16350, no growth.
    // 4. The child controls, in their order.
    surface_ = new WindowSurface(this);
    surface_->setObjectName(QStringLiteral("surface"));
    setCentralWidget(surface_);
    createControls();
    createJournalWarning();
    surface_->setClientSize(kInitialClientWidth, kInitialClientHeight);
    resize(kInitialClientWidth, kInitialClientHeight + menuBar()->sizeHint().height());
    samplingTimer_ = new QTimer(this);
    samplingTimer_->setTimerType(Qt::PreciseTimer);
    samplingTimer_->setSingleShot(true);
    connect(samplingTimer_, &QTimer::timeout, this, [this] { session_.timerFired(); });
    surface_->onResize = [this](int w, int h) {
        WindowEvents::send(events_.resize, w, h);
        repaintGraph();
    };
    surface_->onMouse = [this](const SurfaceMouse& m) {
        session_.deliver([this, m] { WindowEvents::send(events_.mouse, m); });
    };
    surface_->onFirstPaint = [this] {
        firstPaintMs_ = steadyMs() - constructedAtMs_;
        if (onFirstPaint) onFirstPaint();
    };
    installDefaultCommands();
    // 5. The configuration and 6. the state that follows from the working
    // method are the session's; 7. the stream types of the data file are the
    // file commands' affair; 8. StartupDirectory comes with the session.
    session_.addObserver(this);
    session_.setLoop(this);
}

MeasurementWindow::~MeasurementWindow() {
    if (qApp) qApp->removeEventFilter(this);
    session_.settle();
    session_.setLoop(nullptr);
    session_.removeObserver(this);
}

void MeasurementWindow::createMenu() {
    const auto& menu = mainMenuResource();
    for (const MenuPopupResource& p : menu) {
        QMenu* m = menuBar()->addMenu(QString::fromUtf8(p.title));
        popups_.push_back(m);
        for (const MenuItemResource& item : p.items) {
            if (item.id == 0) {
                m->addSeparator();
                continue;
            }
            QAction* a = m->addAction(QString::fromUtf8(item.text));
            a->setData(item.id);
            const int id = item.id;
            connect(a, &QAction::triggered, this, [this, id] {
                // A menu item keeps the check mark the program gave it.
                if (QAction* act = menuAction(id)) act->setChecked(checks_[id]);
                command(id);
            });
            actions_[id] = a;
        }
    }
}

void MeasurementWindow::createControls() {
    const QFont font = controlFont();
    for (const ControlRow& c : kControls) {
        QWidget* w = nullptr;
        const QString caption = QString::fromUtf8(c.caption);
        switch (c.kind) {
            case Kind::Frame: {
                auto* f = new QFrame(surface_);
                f->setFrameStyle(QFrame::Box | QFrame::Plain);
                f->setLineWidth(1);
                QPalette p = f->palette();
                p.setColor(QPalette::WindowText, Qt::black);
                f->setPalette(p);
                f->setAttribute(Qt::WA_TransparentForMouseEvents);
                w = f;
                break;
            }
            case Kind::Field: {
                auto* l = new QLabel(surface_);
                l->setTextFormat(Qt::PlainText);
                l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                l->setAttribute(Qt::WA_TransparentForMouseEvents);
                fields_[c.id] = l;
                w = l;
                break;
            }
            case Kind::Button: {
                auto* b = new QPushButton(caption, surface_);
                b->setAutoDefault(false);
                b->setDefault(false);
                // The "&" of a caption only underlines its letter: in the main
                // window Alt+letter belongs to the menu bar ("&Run" would take
                // Alt+R from "&Range", "&Stop" Alt+S from "&Setup").
                b->setShortcut(QKeySequence());
                const int id = c.id;
                connect(b, &QPushButton::clicked, this, [this, id] { command(id); });
                buttons_[c.id] = b;
                w = b;
                break;
            }
            case Kind::Box: {
                auto* b = new ValveCheckBox(caption, surface_);
                b->setCheckable(true);
                const int id = c.id;
                connect(b, &QCheckBox::clicked, this, [this, id] { command(id); });
                valveBoxes_[c.id] = b;
                w = b;
                break;
            }
        }
        w->setFont(font);
        w->setGeometry(c.x, c.y, c.w, c.h);
        if (c.id >= 0) w->setObjectName(QStringLiteral("control%1").arg(c.id));
        controls_.push_back(w);
    }
}

QLabel* MeasurementWindow::createStatusMark(const char* name, int x) {
    auto* mark = new QLabel(surface_);
    mark->setObjectName(QLatin1String(name));
    mark->setTextFormat(Qt::PlainText);
    mark->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    mark->setFont(controlFont());
    QPalette p = mark->palette();
    p.setColor(QPalette::WindowText, QColor(0xc0, 0, 0));
    mark->setPalette(p);
    mark->setGeometry(x, 3, 200, 18);
    mark->hide();
    return mark;
}

void MeasurementWindow::createJournalWarning() {
    // Beside the status fields, seen only while the run is not protected;
    // after it, once a run met a reading beyond the range.
    journalWarning_ = createStatusMark("journalWarning", 610);
    deviceNotice_ = createStatusMark("deviceNotice", 820);
}

void MeasurementWindow::showDeviceNotice(const std::string& text) {
    // A status mark, not a message box: the run goes on.
    deviceNotice_->setText(text.empty() ? QString() : QStringLiteral("Beyond the range"));
    deviceNotice_->setToolTip(QString::fromStdString(cp1252ToUtf8(text)));
    deviceNotice_->setVisible(!text.empty());
}

void MeasurementWindow::showJournalState(const std::optional<FileError>& failure,
                                         const std::string& message) {
    journalWarning_->setText(failure ? QString::fromLatin1(kJournalUnprotectedStatus) : QString());
    journalWarning_->setToolTip(failure ? QString::fromStdString(failure->message()) : QString());
    journalWarning_->setVisible(failure.has_value());
    if (message.empty()) return;
    // Said from the event loop, never inside the tick that found it.
    const QString text = QString::fromStdString(message);
    const MessageIcon icon = failure ? MessageIcon::Exclamation : MessageIcon::Information;
    QTimer::singleShot(0, this, [this, text, icon] {
        prompts().messageBox(this, text, QStringLiteral("Velmor"), icon, MessageButtons::Ok);
    });
}

void MeasurementWindow::setupWindow() {
    // The accelerators ("MAIN_ACCEL") are seen before any child control.
    qApp->installEventFilter(this);
    // 1. The child windows exist; the first size message sets the plot.
    WindowEvents::send(events_.resize, surface_->width(), surface_->height());
    // 2. The run state is Idle, the data saved and untitled (a new
    // session's).
    openFilterIndex_ = 1;
    saveFilterIndex_ = 1;
    // 3. The curve pen.
    WindowEvents::send(events_.createCurvePen);
    // 4. Option check marks.
    setMenuChecked(401, session_.settings().voltageOnIfPause());
    setMenuChecked(402, session_.settings().stopIfMaxTime());
    setMenuChecked(403, session_.settings().usingValves());
    // 5. The print dialog's data belong to the printout.
    // 6. One Methods item per further slot.
    buildMethodsMenu();
    // 7. The current method.
    selectMethod();
    // 8. No graph cursors.
    WindowEvents::send(events_.resetGraphCursors);
    // 9. The voltage field.
    setStatusField(902, session_.method().voltageText());
    // 10. The stop pattern.
    session_.setValves(session_.valveProgram().stopPattern);
}

void MeasurementWindow::buildMethodsMenu() {
    const int h =
        std::min<int>(session_.configuration().image.highestSlot(), ConfigRecord::kSlots - 1);
    for (int i = 1; i <= h; ++i) insertMenuItem(519 - i, QStringLiteral(" "), 520 - i);
}

void MeasurementWindow::selectMethod() {
    const Configuration& config = session_.configuration();
    const int h = std::min<int>(config.image.highestSlot(), ConfigRecord::kSlots - 1);
    for (int i = 0; i <= h; ++i) {
        setMenuText(methodCommandOfSlot(i), methodMenuText(config.image, i));
        setMenuChecked(methodCommandOfSlot(i), false);
    }
    setMenuChecked(methodCommandOfSlot(config.image.currentSlot()), true);
    session_.loadCurrentMethod();
}

void MeasurementWindow::installDefaultCommands() {
    // The buttons 201..204 and 206 and their menu items share one handler,
    // so the table holds one entry per number.
    setCommandHandler(kConfigWriteCommand, [this] { writeConfigurationCommand(); });
    setCommandHandler(kExitCommand, [this] { close(); });
    for (int id = 510; id <= 519; ++id) {
        setCommandHandler(id, [this, id] {
            if (session_.selectMethodSlot(id)) selectMethod();
        });
    }
}

void MeasurementWindow::command(int id) {
    session_.deliver([this, id] { dispatch(id); });
}

void MeasurementWindow::dispatch(int id) {
    auto it = commands_.find(id);
    if (it == commands_.end() || !it->second) return;
    it->second();
    WindowEvents::send(events_.afterCommand, id);
}

void MeasurementWindow::setCommandHandler(int id, std::function<void()> handler) {
    commands_[id] = std::move(handler);
}

bool MeasurementWindow::hasCommandHandler(int id) const {
    auto it = commands_.find(id);
    return it != commands_.end() && it->second;
}

void MeasurementWindow::setStatusField(int id, const std::string& text) {
    if (QLabel* l = statusField(id)) l->setText(fromAnsi(text));
}

std::string MeasurementWindow::statusFieldText(int id) const {
    QLabel* l = statusField(id);
    return l ? toAnsi(l->text()) : std::string();
}

QLabel* MeasurementWindow::statusField(int id) const {
    auto it = fields_.find(id);
    return it == fields_.end() ? nullptr : it->second;
}

QPushButton* MeasurementWindow::button(int id) const {
    auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

QCheckBox* MeasurementWindow::valveBox(int id) const {
    auto it = valveBoxes_.find(id);
    return it == valveBoxes_.end() ? nullptr : it->second;
}

void MeasurementWindow::setValveBoxes(std::uint8_t pattern) {
    for (int k = 0; k < 4; ++k)
        if (QCheckBox* b = valveBox(801 + k)) b->setChecked(pattern & (1u << k));
}

bool MeasurementWindow::valveBoxChecked(int id) const {
    QCheckBox* b = valveBox(id);
    return b && b->isChecked();
}

QAction* MeasurementWindow::menuAction(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void MeasurementWindow::setMenuChecked(int id, bool checked) {
    QAction* a = menuAction(id);
    if (!a) return;
    checks_[id] = checked;
    a->setCheckable(true);
    a->setChecked(checked);
}

bool MeasurementWindow::isMenuChecked(int id) const {
    QAction* a = menuAction(id);
    return a && a->isCheckable() && a->isChecked();
}

void MeasurementWindow::setMenuText(int id, const std::string& ansi) {
    if (QAction* a = menuAction(id)) a->setText(fromAnsi(ansi));
}

QString MeasurementWindow::menuText(int id) const {
    QAction* a = menuAction(id);
    return a ? a->text() : QString();
}

void MeasurementWindow::insertMenuItem(int id, const QString& text, int beforeId) {
    QAction* before = menuAction(beforeId);
    if (!before || menuAction(id)) return;
    QMenu* menu = nullptr;
    for (QMenu* m : popups_)
        if (m->actions().contains(before)) menu = m;
    if (!menu) return;
    auto* a = new QAction(text, menu);
    a->setData(id);
    connect(a, &QAction::triggered, this, [this, id] {
        if (QAction* act = menuAction(id)) act->setChecked(checks_[id]);
        command(id);
    });
    menu->insertAction(before, a);
    actions_[id] = a;
}

void MeasurementWindow::removeMenuItem(int id) {
    QAction* a = menuAction(id);
    if (!a) return;
    actions_.erase(id);
    checks_.erase(id);
    for (QMenu* m : popups_) m->removeAction(a);
    a->deleteLater();
}

QMenu* MeasurementWindow::popup(int index) const {
    return index >= 0 && index < int(popups_.size()) ? popups_[std::size_t(index)] : nullptr;
}

std::vector<int> MeasurementWindow::popupIds(int index) const {
    std::vector<int> ids;
    if (QMenu* m = popup(index))
        for (QAction* a : m->actions()) ids.push_back(a->isSeparator() ? 0 : a->data().toInt());
    return ids;
}

std::vector<int> MeasurementWindow::methodMenuIds() const {
    std::vector<int> ids;
    for (int id : popupIds(4))
        if (id >= 510 && id <= 519) ids.push_back(id);
    return ids;
}

void MeasurementWindow::flushSurface(const Rect& changed, bool immediately) {
    if (immediately && surface_->isVisible())
        surface_->repaint(QRect(changed.left, changed.top, changed.width(), changed.height()));
    else
        surface_->flush(changed);
}

void MeasurementWindow::startSamplingTimer(int delayMs) {
    samplingTimer_->start(std::max(0, delayMs));
}
void MeasurementWindow::stopSamplingTimer() { samplingTimer_->stop(); }

namespace {

// A job from the acquisition thread, run by the window's event loop.
class SessionJobEvent final : public QEvent {
  public:
    static QEvent::Type type() {
        static const auto t = QEvent::Type(QEvent::registerEventType());
        return t;
    }
    explicit SessionJobEvent(std::function<void()> job) : QEvent(type()), job(std::move(job)) {}
    std::function<void()> job;
};

}  // namespace

void MeasurementWindow::postToSession(std::function<void()> job) {
    // Ahead of the other posted events (layout, update requests): the next
    // reading waits for this tick's finish.
    QCoreApplication::postEvent(this, new SessionJobEvent(std::move(job)), Qt::HighEventPriority);
}

bool MeasurementWindow::event(QEvent* e) {
    if (e->type() == SessionJobEvent::type()) {
        static_cast<SessionJobEvent*>(e)->job();
        return true;
    }
    return QMainWindow::event(e);
}

int MeasurementWindow::showMessageCode(int code) {
    for (const MessageRow& row : kMessages) {
        if (row.code != code) continue;
        return prompts().messageBox(this, QString::fromUtf8(row.text),
                                    QString::fromUtf8(row.caption), row.icon, row.buttons);
    }
    return 0;  // a code without a row shows nothing
}

void MeasurementWindow::showDeviceFault(const std::string& text) {
    // Shown once the session has finished the tick (the journal holds every
    // sample by then), not from inside it.
    const QString message = QString::fromStdString(cp1252ToUtf8(text)) +
                            QStringLiteral(
                                "\n\nThe run is paused and its data are kept. Run goes "
                                "on once the device answers again.");
    QTimer::singleShot(0, this, [this, message] {
        prompts().messageBox(this, message, QStringLiteral("Velmor"), MessageIcon::Exclamation,
                             MessageButtons::Ok);
    });
}

void MeasurementWindow::repaintGraph() { WindowEvents::send(events_.repaint); }

void MeasurementWindow::drawGraphFrame() { WindowEvents::send(events_.drawGraphFrame); }

void MeasurementWindow::setWindowTitle(const std::string& title) {
    QMainWindow::setWindowTitle(fromAnsi(title));
}

void MeasurementWindow::changed(Change what) {
    if (what == Change::GraphSetup) WindowEvents::send(events_.createCurvePen);
    repaintGraph();
}

void MeasurementWindow::showFileMessage(const std::string& text) {
    prompts().messageBox(this, QString::fromStdString(text), QStringLiteral("Velmor"),
                         MessageIcon::Exclamation, MessageButtons::Ok);
}

void MeasurementWindow::writeConfigurationCommand() {
    const std::string previous = statusFieldText(kStatusField);
    setStatusField(kStatusField, "  Writting");
    std::optional<FileError> err = session_.writeConfiguration();
    setStatusField(kStatusField, previous);
    if (err) {
        // The program goes on; the old velmor.ini (if any) is untouched.
        QString text =
            QStringLiteral("Cannot write the configuration file\n%1\n\n%2")
                .arg(QString::fromStdString(err->path), QString::fromStdString(err->reason));
        prompts().messageBox(this, text, QStringLiteral("Velmor"), MessageIcon::Exclamation,
                             MessageButtons::Ok);
    }
    repaintGraph();
}

bool MeasurementWindow::closeSequence() {
    if (closed_) return true;
    if (inClose_) return false;
    inClose_ = true;
    ++closeRuns_;
    // 1. The save questions (false keeps the program running unchanged);
    // 2. Stop; 3. free the samples: the session's part.
    if (!session_.closeDocument(askBeforeClose_)) {
        inClose_ = false;
        return false;
    }
    // 4. The curve pen and the like; 5. the timer.
    WindowEvents::send(events_.onClose);
    stopSamplingTimer();
    closed_ = true;
    inClose_ = false;
    return true;
}

void MeasurementWindow::closeEvent(QCloseEvent* event) {
    // A tick whose reading is in flight finishes first.
    session_.settle();
    if (closeSequence())
        event->accept();
    else
        event->ignore();
}

void MeasurementWindow::sessionEnding(QSessionManager& manager) {
    if (closed_) return;
    // allowsInteraction() asks the session manager for leave to ask.
    const bool interaction = manager.allowsInteraction();
    const bool go = endSession(interaction);
    if (interaction) manager.release();
    if (!go) {
        manager.cancel();
        return;
    }
    hide();
    QApplication::quit();
}

bool MeasurementWindow::endSession(bool interactionAllowed) {
    if (closed_) return true;
    if (interactionAllowed) return closeSequence();
    session_.closeWithoutQuestion([this] {
        askBeforeClose_ = false;
        closeSequence();
        askBeforeClose_ = true;
    });
    return true;
}

void MeasurementWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        WindowEvents::send(events_.activate, isActiveWindow(),
                           QGuiApplication::mouseButtons() != Qt::NoButton);
}

bool MeasurementWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || closed_) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return false;
    if (QApplication::activePopupWidget()) return false;  // an open menu takes its keys
    // The menu bar in keyboard mode (Alt+letter, then Esc closed the popup)
    // takes its keys too: Esc leaves it, a letter opens its popup.
    if (menuBar()->hasFocus()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                           Qt::AltModifier | Qt::MetaModifier);
    if (mods != Qt::NoModifier) return false;
    for (const AcceleratorResource& a : mainAcceleratorResource()) {
        if (a.key == key->key()) {
            command(a.command);
            return true;
        }
    }
    return false;
}

}  // namespace velmor
