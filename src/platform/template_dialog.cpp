// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/template_dialog.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTimer>

#include "icons.h"

namespace velmor {

namespace {

// A check box or radio button that knows whether a change of its mark comes
// from a click. A manual one's mark only the program sets; an automatic one
// changes its own mark when clicked.
template <class Button>
class MarkButton : public Button {
  public:
    MarkButton(const QString& text, QWidget* parent, bool automatic)
        : Button(text, parent), automatic_(automatic) {}
    bool clicking() const { return clicking_; }

  protected:
    void nextCheckState() override {
        if (!automatic_) return;
        clicking_ = true;
        Button::nextCheckState();
        clicking_ = false;
    }

  private:
    bool automatic_;
    bool clicking_ = false;
};

bool isEdit(QWidget* w) { return qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w); }

}  // namespace

QFont dialogFont() {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    return f;
}

QFrame* makeBlackFrame(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setFrameStyle(QFrame::Box | QFrame::Plain);
    f->setLineWidth(1);
    QPalette p = f->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    f->setPalette(p);
    f->setAttribute(Qt::WA_TransparentForMouseEvents);
    return f;
}

TemplateDialog::TemplateDialog(const DialogTemplate& tmpl, QWidget* parent)
    : QDialog(parent), tmpl_(tmpl) {
    setObjectName(QString::fromStdString(tmpl_.name));
    setWindowTitle(QString::fromUtf8(tmpl_.caption.c_str()));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    if (!tmpl_.fontFace.empty() && tmpl_.fontPoints > 0) {
        QFont f(QString::fromStdString(tmpl_.fontFace));
        f.setPointSize(tmpl_.fontPoints);
        setFont(f);
        QFontMetrics fm(f);
        baseX_ = std::max(1, fm.averageCharWidth());
        baseY_ = std::max(1, fm.height());
    } else {
        setFont(dialogFont());
    }
    build();
}

TemplateDialog::~TemplateDialog() = default;

int TemplateDialog::duToPixelsX(int du) const { return int(std::lround(du * baseX_ / 4.0)); }
int TemplateDialog::duToPixelsY(int du) const { return int(std::lround(du * baseY_ / 8.0)); }

void TemplateDialog::build() {
    const int w = duToPixelsX(tmpl_.width), h = duToPixelsY(tmpl_.height);
    setFixedSize(w, h);
    surface_.reset(QSize(std::max(1, w), std::max(1, h)), palette().color(QPalette::Window));
    surface_.setRatio(devicePixelRatioF());
    if (parentWidget()) {
        QPoint origin = parentWidget()->mapToGlobal(QPoint(0, 0));
        move(origin + QPoint(duToPixelsX(tmpl_.x), duToPixelsY(tmpl_.y)));
    }

    std::vector<QWidget*> behind;  // group boxes and frames stay under the rest
    for (const ControlTemplate& c : tmpl_.controls) {
        const QString text = QString::fromUtf8(c.text.c_str());
        QWidget* widget = nullptr;
        switch (c.kind) {
            case ControlKind::PushButton:
            case ControlKind::DefPushButton: {
                auto* b = new QPushButton(text, this);
                b->setAutoDefault(false);
                b->setDefault(c.kind == ControlKind::DefPushButton);
                const int id = c.id;
                connect(b, &QPushButton::clicked, this, [this, id] { command(id); });
                widget = b;
                break;
            }
            case ControlKind::CheckBox:
            case ControlKind::AutoCheckBox: {
                auto* b =
                    new MarkButton<QCheckBox>(text, this, c.kind == ControlKind::AutoCheckBox);
                const int id = c.id;
                connect(b, &QCheckBox::clicked, this, [this, id] { command(id); });
                pressOnOutsideToggle(b);
                widget = b;
                break;
            }
            case ControlKind::RadioButton:
            case ControlKind::AutoRadioButton: {
                const bool automatic = c.kind == ControlKind::AutoRadioButton;
                auto* b = new MarkButton<QRadioButton>(text, this, automatic);
                b->setAutoExclusive(false);
                const int id = c.id;
                connect(b, &QRadioButton::clicked, this, [this, id, automatic, b] {
                    if (automatic) {
                        const QScopedValueRollback marking(settingMarks_, true);
                        // Clear the other automatic radio buttons of the group.
                        const auto& cs = tmpl_.controls;
                        std::size_t me = 0;
                        for (std::size_t i = 0; i < cs.size(); ++i)
                            if (cs[i].id >= 0 && item(cs[i].id) == b) me = i;
                        std::size_t first = me;
                        while (first > 0 && !(cs[first].style & cs::kGroup)) --first;
                        for (std::size_t i = first; i < cs.size(); ++i) {
                            if (i > first && (cs[i].style & cs::kGroup)) break;
                            if (cs[i].kind == ControlKind::AutoRadioButton && i != me)
                                if (auto* o = qobject_cast<QRadioButton*>(item(cs[i].id)))
                                    o->setChecked(false);
                        }
                        b->setChecked(true);
                    }
                    command(id);
                });
                pressOnOutsideToggle(b);
                widget = b;
                break;
            }
            case ControlKind::Edit: {
                if (c.style & cs::kMultiline) {
                    auto* e = new QPlainTextEdit(this);
                    e->setPlainText(text);
                    e->setReadOnly(c.style & cs::kReadOnly);
                    e->setVerticalScrollBarPolicy((c.style & cs::kVScroll) ? Qt::ScrollBarAlwaysOn
                                                                           : Qt::ScrollBarAsNeeded);
                    e->setLineWrapMode((c.style & cs::kAutoHScroll) ? QPlainTextEdit::NoWrap
                                                                    : QPlainTextEdit::WidgetWidth);
                    e->setTabChangesFocus(true);
                    widget = e;
                } else {
                    auto* e = new QLineEdit(text, this);
                    if (c.maxLength > 0) e->setMaxLength(c.maxLength);
                    e->setReadOnly(c.style & cs::kReadOnly);
                    e->setFrame(c.style & cs::kBorder);
                    e->setTextMargins(0, 0, 0, 0);
                    widget = e;
                }
                break;
            }
            case ControlKind::StaticText: {
                auto* l = new QLabel(this);
                l->setTextFormat(Qt::PlainText);
                l->setText((c.style & cs::kNoPrefix) ? text : QString(text).remove(u'&'));
                Qt::Alignment a = Qt::AlignTop;
                a |= (c.style & cs::kCenter)  ? Qt::AlignHCenter
                     : (c.style & cs::kRight) ? Qt::AlignRight
                                              : Qt::AlignLeft;
                l->setAlignment(a);
                l->setWordWrap(true);
                widget = l;
                break;
            }
            case ControlKind::GroupBox: {
                auto* g = new QGroupBox(QString(text).remove(u'&'), this);
                g->setAttribute(Qt::WA_TransparentForMouseEvents);
                behind.push_back(g);
                widget = g;
                break;
            }
            case ControlKind::BlackFrame: {
                QFrame* f = makeBlackFrame(this);
                behind.push_back(f);
                widget = f;
                break;
            }
            case ControlKind::Icon: {
                auto* l = new QLabel(this);
                l->setPixmap(velmorIconPixmap(c.text));
                l->setAttribute(Qt::WA_TransparentForMouseEvents);
                widget = l;
                break;
            }
        }
        if (!widget) continue;
        int pw = duToPixelsX(c.width), ph = duToPixelsY(c.height);
        if (c.kind == ControlKind::Icon) pw = 32, ph = 32;  // icons keep their own size
        widget->setGeometry(duToPixelsX(c.x), duToPixelsY(c.y), pw, ph);
        if (c.style & cs::kHidden) widget->hide();
        if (!(c.style & cs::kTabStop) && !isEdit(widget)) widget->setFocusPolicy(Qt::NoFocus);
        if (c.id >= 0) {
            widget->setObjectName(QStringLiteral("item%1").arg(c.id));
            items_.emplace(c.id, widget);
        }
    }
    for (auto it = behind.rbegin(); it != behind.rend(); ++it) (*it)->lower();

    // The first control with a tab stop has the initial focus.
    for (const ControlTemplate& c : tmpl_.controls) {
        if ((c.style & cs::kTabStop) && c.id >= 0 && items_.count(c.id)) {
            items_.at(c.id)->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

QWidget* TemplateDialog::item(int id) const {
    auto it = items_.find(id);
    return it == items_.end() ? nullptr : it->second;
}

void TemplateDialog::setItemText(int id, const QString& text) {
    QWidget* w = item(id);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        m->setPlainText(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(text);
}

QString TemplateDialog::itemText(int id) const {
    QWidget* w = item(id);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        // Line breaks read back as CR LF, as an edit control gives them.
        QString t = m->toPlainText();
        t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        return t;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
    return {};
}

std::string TemplateDialog::itemTextAnsi(int id, std::size_t maxChars) const {
    QString t = itemText(id);
    if (maxChars != std::string::npos && std::size_t(t.size()) > maxChars)
        t.truncate(qsizetype(maxChars));
    return toAnsi(t);
}

bool TemplateDialog::itemEdited(int id) const {
    auto it = setupTexts_.find(id);
    return it == setupTexts_.end() || it->second != itemText(id);
}

template <class Button>
void TemplateDialog::pressOnOutsideToggle(Button* b) {
    // The accessibility interface toggles a mark without a click; it is
    // undone and the button pressed instead, so the group stays exclusive
    // and the dialog hears the command as from a real click.
    connect(b, &QAbstractButton::toggled, this, [this, b](bool on) {
        if (b->clicking() || settingMarks_) return;
        {
            const QScopedValueRollback marking(settingMarks_, true);
            b->setChecked(!on);
        }
        b->click();
    });
}

void TemplateDialog::checkItem(int id, bool checked) {
    const QScopedValueRollback marking(settingMarks_, true);
    if (auto* b = qobject_cast<QAbstractButton*>(item(id))) {
        b->setCheckable(true);
        b->setChecked(checked);
    }
}

bool TemplateDialog::isItemChecked(int id) const {
    auto* b = qobject_cast<QAbstractButton*>(item(id));
    return b && b->isChecked();
}

void TemplateDialog::checkRadioButton(int first, int last, int id) {
    for (int i = first; i <= last; ++i) checkItem(i, i == id);
}

void TemplateDialog::setCommandHandler(int id, std::function<void()> handler) {
    handlers_[id] = std::move(handler);
}
void TemplateDialog::setAnyCommandHandler(std::function<void(int)> handler) {
    anyHandler_ = std::move(handler);
}
void TemplateDialog::setSetupHandler(std::function<void()> handler) {
    setupHandler_ = std::move(handler);
}
void TemplateDialog::setTimerHandler(std::function<void(int)> handler) {
    timerHandler_ = std::move(handler);
}

void TemplateDialog::setTimer(int timerId, int intervalMs) {
    QTimer*& t = timers_[timerId];
    if (!t) {
        t = new QTimer(this);
        connect(t, &QTimer::timeout, this, [this, timerId] { fireTimer(timerId); });
    }
    t->start(std::max(0, intervalMs));
}

void TemplateDialog::stopTimer(int timerId) {
    auto it = timers_.find(timerId);
    if (it != timers_.end() && it->second) it->second->stop();
}

bool TemplateDialog::timerActive(int timerId) const {
    auto it = timers_.find(timerId);
    return it != timers_.end() && it->second && it->second->isActive();
}

void TemplateDialog::fireTimer(int timerId) {
    if (ended_) return;
    if (timerHandler_) timerHandler_(timerId);
}

void TemplateDialog::clickItem(int id) {
    QWidget* w = item(id);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->click();  // changes an automatic mark, then sends the command
        return;
    }
    command(id);
}

void TemplateDialog::command(int id) {
    if (ended_) return;
    auto it = handlers_.find(id);
    if (it != handlers_.end() && it->second) {
        it->second();
    } else if (id == kIdOk || id == kIdCancel) {
        endDialog(id);
    }
    if (anyHandler_ && !ended_) anyHandler_(id);
}

void TemplateDialog::endDialog(int result) { done(result); }

void TemplateDialog::done(int r) {
    if (!ended_) {
        ended_ = true;
        resultCode_ = r;
        for (auto& [id, t] : timers_)
            if (t) t->stop();
    }
    QDialog::done(r);
}

void TemplateDialog::accept() { command(kIdOk); }
void TemplateDialog::reject() { command(kIdCancel); }

std::vector<std::string> TemplateDialog::textsThatDoNotFit() const {
    std::vector<std::string> out;
    for (const ControlTemplate& c : tmpl_.controls) {
        QString text = QString::fromUtf8(c.text.c_str());
        if (text.isEmpty()) continue;
        int indicator = 0;  // the box or circle in front of the text, and its gap
        switch (c.kind) {
            case ControlKind::PushButton:
            case ControlKind::DefPushButton:
                indicator = 6;
                break;
            case ControlKind::CheckBox:
            case ControlKind::AutoCheckBox:
            case ControlKind::RadioButton:
            case ControlKind::AutoRadioButton:
                indicator = 20;
                break;
            case ControlKind::GroupBox:
                indicator = 12;
                break;
            case ControlKind::StaticText:
                break;
            default:
                continue;
        }
        if (c.kind != ControlKind::StaticText || !(c.style & cs::kNoPrefix)) text.remove(u'&');
        const QFontMetrics fm(font());
        int need = 0;
        for (const QString& line : text.split(u'\n'))
            need = std::max(need, fm.horizontalAdvance(line));
        need += indicator;
        const int have = duToPixelsX(c.width);
        if (need > have)
            out.push_back("id " + std::to_string(c.id) + " '" + c.text + "' needs " +
                          std::to_string(need) + " px, has " + std::to_string(have));
    }
    return out;
}

void TemplateDialog::runSetup() {
    if (setupDone_) return;
    setupDone_ = true;
    if (setupHandler_) setupHandler_();
    for (const auto& [id, widget] : items_)
        if (isEdit(widget)) setupTexts_[id] = itemText(id);
}

std::unique_ptr<Canvas> TemplateDialog::canvas() {
    return std::make_unique<Canvas>(surface_.image());
}

void TemplateDialog::flushSurface() { update(); }

bool TemplateDialog::event(QEvent* e) {
    const bool handled = QDialog::event(e);
    // The preview is drawn again by its owner's next drawing; until then the
    // twin shows the logical pixels.
    if (screenMayHaveChanged(e) && surface_.setRatio(devicePixelRatioF())) update();
    return handled;
}

void TemplateDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect all(QPoint(0, 0), surface_.image().size());
    surface_.paint(p, all);
}

void TemplateDialog::showEvent(QShowEvent* event) {
    runSetup();
    QDialog::showEvent(event);
}

}  // namespace velmor
