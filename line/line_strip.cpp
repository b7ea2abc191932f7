// SPDX-License-Identifier: GPL-3.0-or-later
#include "line/line_strip.h"

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <array>

#include "line/pulse_lines.h"
#include "platform/serial/line_settings.h"

namespace line {

namespace {

// Runs a bar of serial line controls whose settings live in options the window owns. The toggles,
// the menu and the flow box write the options, then Changed sets the widgets from them and tells
// the host. Pulse and Break drive the port at once and leave a single-shot timer to end the
// signal, unless the port has been opened or closed meanwhile. The owner reports openings,
// closings and modem status, which decide what is enabled and what the lamps show.
constexpr char16_t kNoLinesTip[] = u"此端口是原始 TCP 连接，没有 DTR/RTS、中断和调制解调器线路";
constexpr char16_t kNoModemLinesTip[] = u"此设备没有 DTR/RTS 线路";
constexpr char16_t kRtsDrivenTip[] = u"RTS/CTS 流控时 RTS 由驱动控制";
constexpr char16_t kCannotDriveHint[] = u"此端口不能设置 DTR/RTS（没有调制解调器线路）";
constexpr char16_t kCannotBreakHint[] = u"此端口不能发送中断";

QString Q(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// One modem line the far end drives: a round lamp and its name.
class Lamp final : public QWidget {
 public:
  Lamp(const QString& name, QWidget* parent) : QWidget(parent), m_name(name) {
    setAccessibleName(name);
    // The circle takes the font height less 4 and the name starts 6 after that, so 6 pixels are
    // left beyond the name.
    setMinimumWidth(fontMetrics().horizontalAdvance(name) + fontMetrics().height() + 8);
    setMinimumHeight(fontMetrics().height() + 4);
    Show(false, false);
  }

  // An unknown line shows as unknown whatever `lit` says. The state is also given as text, and the
  // event tells assistive tools that it changed, since colour alone would not reach them.
  void Show(bool known, bool lit) {
    m_known = known;
    m_lit = lit;
    const QString state = !known ? u"未知"_qs : lit ? u"亮"_qs : u"灭"_qs;
    setAccessibleDescription(state);
    setToolTip(m_name + u"："_qs + state);
    update();
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
  }
  bool Lit() const { return m_known && m_lit; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int d = fontMetrics().height() - 4;
    const QRectF circle(2, (height() - d) / 2.0, d, d);
    // Green reads as "on" on light and dark themes alike; an unknown line is
    // only an outline.
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    if (!m_known) {
      painter.setBrush(Qt::NoBrush);
    } else {
      painter.setBrush(m_lit ? QColor(0x2e, 0xb8, 0x4a) : QColor(0x80, 0x80, 0x80));
    }
    painter.drawEllipse(circle);
    painter.drawText(QRect(d + 6, 0, width() - d - 6, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     m_name);
  }

 private:
  QString m_name;
  bool m_known = false;
  bool m_lit = false;
};

}  // namespace

// Held on the heap behind m_parts, so its address stays fixed for the slots and timers that
// capture it. It must live as long as the bar can still fire them. The window, host and options
// are borrowed.
struct CLineStrip::Parts {
  QWidget* window = nullptr;
  LineStripHost* host = nullptr;
  settings::LineControlOptions* options = nullptr;
  QWidget* bar = nullptr;
  QToolButton* dtr = nullptr;
  QToolButton* rts = nullptr;
  QPushButton* pulse = nullptr;
  QPushButton* breakButton = nullptr;
  std::array<Lamp*, 4> lamps{};  // CTS, DSR, DCD, RI
  QComboBox* flow = nullptr;
  QLineEdit* baud = nullptr;
  QToolButton* more = nullptr;
  QLabel* lineInForce = nullptr;
  bool shown = false;
  bool pulsing = false;
  bool breaking = false;
  // Counts openings and closings: a pulse or break that ends after its
  // port closed leaves the next opening alone.
  unsigned opening = 0;

  // False while the port is closed, whatever the host says of its lines.
  bool Lines() const { return host->PortOpen() && host->PortHasModemLines(); }
  bool Breaks() const { return host->PortOpen() && host->PortCanBreak(); }
  void Refresh();
  void Toggled();
  void Pulse();
  void Break();
  // The widgets are refreshed first, so they already agree with the options when the host reacts.
  void Changed() { Refresh(), host->LineOptionsChanged(); }
  void BuildMenu();
  QString PulseTip() const;
};

QString CLineStrip::Parts::PulseTip() const {
  // Indexed directly by pulseLines, which must be 0 to 2 in the same order as the menu's names.
  static constexpr const char16_t* kLines[] = {u"DTR", u"RTS", u"DTR 和 RTS"};
  return Q(kLines[options->pulseLines]) + (options->pulseAsserts ? u" 置位 "_qs : u" 清除 "_qs) +
         QString::number(options->pulseMs) + u" ms，然后恢复 (Ctrl+Shift+P)"_qs;
}

// Sets the widgets from the options and the port's state, and can be called at any time. A closed
// port leaves DTR and RTS settable in advance, except RTS under RTS/CTS flow control.
void CLineStrip::Parts::Refresh() {
  const bool open = host->PortOpen();
  // A raw TCP port has neither lines nor break; a pty has a break only.
  const bool raw = open && !host->PortCanBreak();
  const bool noLines = open && !host->PortHasModemLines();
  const QString noLinesTip = raw ? Q(kNoLinesTip) : Q(kNoModemLinesTip);
  const bool rtsDriven =
      options->flowControl == static_cast<int>(platform::SerialFlowControl::kRtsCts);
  // setChecked does not emit clicked, and setCurrentIndex below does not emit activated, so a
  // refresh never comes back as a user's change.
  dtr->setChecked(options->dtr != 0);
  rts->setChecked(options->rts != 0);
  dtr->setEnabled(!noLines);
  rts->setEnabled(!noLines && !rtsDriven);
  dtr->setToolTip(noLines ? noLinesTip : u"DTR 置位/清除 (Ctrl+Shift+D)"_qs);
  rts->setToolTip(noLines     ? noLinesTip
                  : rtsDriven ? Q(kRtsDrivenTip)
                              : u"RTS 置位/清除 (Ctrl+Shift+R)"_qs);
  // On an open port the button is off while a pulse runs, so a second one cannot start before the
  // first has ended.
  pulse->setEnabled(!open || (Lines() && !pulsing));
  pulse->setToolTip(noLines ? noLinesTip : PulseTip());
  breakButton->setEnabled(!open || (Breaks() && !breaking));
  breakButton->setToolTip(raw ? Q(kNoLinesTip)
                              : u"发送 "_qs + QString::number(options->breakMs) +
                                    u" ms 中断 (Ctrl+Shift+B)"_qs);
  flow->setCurrentIndex(options->flowControl);
  // Flow control and baud rate are taken up at opening, so they are locked while the port is open.
  flow->setEnabled(!open);
  baud->setEnabled(!open);
}

// Reads the buttons after Qt has flipped them. With the port closed the choice is only stored; if
// the driver refuses, the hint appears and the choice is kept in the options all the same.
void CLineStrip::Parts::Toggled() {
  options->dtr = dtr->isChecked() ? 1 : 0;
  options->rts = rts->isChecked() ? 1 : 0;
  if (host->PortOpen() && !host->DriveModemLines(StandingLines(*options))) {
    host->ShowLineHint(kCannotDriveHint);
  }
  Changed();
}

void CLineStrip::Parts::Pulse() {
  // The shortcut calls this directly, past the disabled button, so the state must be checked here
  // too.
  if (!Lines() || pulsing) return;
  if (!host->DriveModemLines(PulseLines(StandingLines(*options), *options))) {
    host->ShowLineHint(kCannotDriveHint);
    return;
  }
  // Set only once the lines have moved; after a refusal there is nothing to restore and no timer
  // to wait for.
  pulsing = true;
  Refresh();
  // If this is 3 at the start, a close and a reopening make it 5, and the timer then leaves the
  // new opening's lines alone.
  const unsigned at = opening;
  // With the bar as context, Qt drops the call if the bar is destroyed first. The duration is
  // fixed here; a change in the menu applies to the next pulse.
  QTimer::singleShot(options->pulseMs, bar, [this, at] {
    // Cleared even when the port has changed, or the button would stay disabled for the next
    // opening.
    pulsing = false;
    // The levels are worked out again from the options, so a toggle flipped during the pulse is
    // honoured.
    if (at == opening) host->DriveModemLines(StandingLines(*options));
    Refresh();
  });
}

// Takes the same course as Pulse but with its own flag, so a pulse and a break may run at the same
// time.
void CLineStrip::Parts::Break() {
  if (!Breaks() || breaking) return;
  if (!host->DriveBreak(true)) {
    host->ShowLineHint(kCannotBreakHint);
    return;
  }
  breaking = true;
  Refresh();
  const unsigned at = opening;
  QTimer::singleShot(options->breakMs, bar, [this, at] {
    breaking = false;
    // Ends the break only on the opening that began it.
    if (at == opening) host->DriveBreak(false);
    Refresh();
  });
}

void CLineStrip::Parts::BuildMenu() {
  auto* menu = new QMenu(more);
  QMenu* lines = menu->addMenu(u"脉冲线路"_qs);
  // Action groups are exclusive by default, so checking one entry clears the others.
  auto* lineGroup = new QActionGroup(menu);
  static constexpr const char16_t* kLineNames[] = {u"DTR", u"RTS", u"DTR 和 RTS"};
  for (int i = 0; i < 3; ++i) {
    QAction* action = lines->addAction(Q(kLineNames[i]));
    action->setCheckable(true);
    lineGroup->addAction(action);
    QObject::connect(action, &QAction::triggered, bar, [this, i] {
      // The position in the menu is the stored value, so reordering the names would change the
      // meaning of saved settings.
      options->pulseLines = i;
      Changed();
    });
  }
  QMenu* level = menu->addMenu(u"脉冲电平"_qs);
  auto* levelGroup = new QActionGroup(menu);
  static constexpr const char16_t* kLevelNames[] = {u"清除 (off)",
                                                    u"置位 (on，USB 串口芯片引脚为低)"};
  for (int i = 0; i < 2; ++i) {
    QAction* action = level->addAction(Q(kLevelNames[i]));
    action->setCheckable(true);
    levelGroup->addAction(action);
    QObject::connect(action, &QAction::triggered, bar, [this, i] {
      // 0 clears and 1 asserts, in the order of kLevelNames.
      options->pulseAsserts = i;
      Changed();
    });
  }
  QAction* pulseMs = menu->addAction(u"脉冲时长…"_qs);
  QAction* breakMs = menu->addAction(u"中断时长…"_qs);
  menu->addSeparator();
  QAction* keep = menu->addAction(u"关闭串口时保持 DTR/RTS"_qs);
  keep->setCheckable(true);
  // The slots below copy this lambda, because the local one is gone when BuildMenu returns. The
  // field pointers go into the options, not into this function's locals.
  const auto askMs = [this](const QString& title, int* field) {
    bool ok = false;
    const int ms = QInputDialog::getInt(window, title, u"毫秒："_qs, *field, settings::kMinPulseMs,
                                        settings::kMaxPulseMs, 10, &ok);
    // Cancelling changes no option and tells the host nothing.
    if (ok) {
      *field = ms;
      Changed();
    }
  };
  QObject::connect(pulseMs, &QAction::triggered, bar,
                   [this, askMs] { askMs(u"脉冲时长"_qs, &options->pulseMs); });
  QObject::connect(breakMs, &QAction::triggered, bar,
                   [this, askMs] { askMs(u"中断时长"_qs, &options->breakMs); });
  QObject::connect(keep, &QAction::triggered, bar, [this](bool on) {
    options->keepLinesOnClose = on ? 1 : 0;
    Changed();
  });
  // The marks follow the options each time the menu opens.
  QObject::connect(menu, &QMenu::aboutToShow, bar, [this, lines, level, keep] {
    // setChecked does not emit triggered, so setting the marks does not write the options back.
    // The two values serve as indexes and must be within their lists.
    lines->actions()[options->pulseLines]->setChecked(true);
    level->actions()[options->pulseAsserts]->setChecked(true);
    keep->setChecked(options->keepLinesOnClose != 0);
  });
  more->setMenu(menu);
  more->setPopupMode(QToolButton::InstantPopup);
}

CLineStrip::CLineStrip(QWidget* window, LineStripHost* host, settings::LineControlOptions* options)
    : m_parts(std::make_unique<Parts>()) {
  Parts& p = *m_parts;
  // These three come first: BuildMenu and Refresh read the options and the host through them.
  p.window = window;
  p.host = host;
  p.options = options;
  p.bar = new QWidget(window);
  p.bar->setObjectName(u"lineStrip"_qs);
  p.bar->setAccessibleName(u"线路控制"_qs);
  auto* row = new QHBoxLayout(p.bar);
  row->setContentsMargins(6, 2, 6, 2);
  row->setSpacing(6);

  p.dtr = new QToolButton(p.bar);
  p.dtr->setText(u"DTR"_qs);
  p.rts = new QToolButton(p.bar);
  p.rts->setText(u"RTS"_qs);
  for (QToolButton* toggle : {p.dtr, p.rts}) {
    toggle->setCheckable(true);
    toggle->setAutoRaise(false);
    row->addWidget(toggle);
    // Capturing the reference p binds to the heap object itself, so it stays valid after the
    // constructor returns.
    QObject::connect(toggle, &QToolButton::clicked, p.bar, [&p] { p.Toggled(); });
  }
  p.pulse = new QPushButton(u"复位脉冲"_qs, p.bar);
  p.breakButton = new QPushButton(u"中断"_qs, p.bar);
  p.breakButton->setAccessibleName(u"发送中断"_qs);
  for (QPushButton* button : {p.pulse, p.breakButton}) {
    // Return in the window's edits must never pulse or break the line.
    button->setAutoDefault(false);
    button->setDefault(false);
    row->addWidget(button);
  }
  QObject::connect(p.pulse, &QPushButton::clicked, p.bar, [&p] { p.Pulse(); });
  QObject::connect(p.breakButton, &QPushButton::clicked, p.bar, [&p] { p.Break(); });

  row->addSpacing(8);
  static constexpr const char16_t* kLampNames[] = {u"CTS", u"DSR", u"DCD", u"RI"};
  // The lamps are told apart by position only; ShowModemStatus lists its values in this same
  // order.
  for (size_t i = 0; i < p.lamps.size(); ++i) {
    p.lamps[i] = new Lamp(Q(kLampNames[i]), p.bar);
    row->addWidget(p.lamps[i]);
  }

  row->addSpacing(8);
  auto* flowLabel = new QLabel(u"流控"_qs, p.bar);
  p.flow = new QComboBox(p.bar);
  // The index of an item is stored as flowControl, which Refresh compares with SerialFlowControl,
  // so the items must keep the order of that enumeration.
  p.flow->addItems({u"无"_qs, u"RTS/CTS"_qs, u"XON/XOFF"_qs});
  p.flow->setAccessibleName(u"流控"_qs);
  p.flow->setToolTip(u"流控：打开串口时生效"_qs);
  flowLabel->setBuddy(p.flow);
  row->addWidget(flowLabel);
  row->addWidget(p.flow);
  QObject::connect(p.flow, &QComboBox::activated, p.bar, [&p](int index) {
    p.options->flowControl = index;
    p.Changed();
  });

  p.baud = new QLineEdit(p.bar);
  p.baud->setPlaceholderText(u"自定义波特率"_qs);
  p.baud->setAccessibleName(u"自定义波特率"_qs);
  p.baud->setToolTip(u"50 至 12000000；填写后代替左上方的波特率，打开串口时生效"_qs);
  // Numbers below the minimum are let through, since a longer one has to pass through them while
  // being typed; CustomBaudRate sorts them out.
  p.baud->setValidator(new QIntValidator(0, platform::kMaxBaudRate, p.baud));
  p.baud->setMaximumWidth(p.baud->fontMetrics().horizontalAdvance(u"自定义波特率"_qs) + 16);
  // Filled in before textChanged is connected, so that construction does not report a change to
  // the host.
  if (options->customBaud != 0) p.baud->setText(QString::number(options->customBaud));
  row->addWidget(p.baud);
  QObject::connect(p.baud, &QLineEdit::textChanged, p.bar, [this, &p] {
    // Runs at each edit: with the tooltip's minimum of 50, typing 74880 stores 0 after the 7, then
    // 74, 748 and so on.
    p.options->customBaud = CustomBaudRate();
    p.host->LineOptionsChanged();
  });

  p.more = new QToolButton(p.bar);
  p.more->setText(u"…"_qs);
  p.more->setAccessibleName(u"脉冲与中断设置"_qs);
  p.more->setToolTip(u"脉冲与中断设置"_qs);
  p.BuildMenu();
  row->addWidget(p.more);

  p.lineInForce = new QLabel(p.bar);
  p.lineInForce->setAccessibleName(u"当前线路"_qs);
  p.lineInForce->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The stretch gives this label the spare width and keeps the controls packed to the left.
  row->addWidget(p.lineInForce, 1);

  // A null `run` marks a toggle. The slot tells the two toggles apart by index, so DTR must stay
  // first and RTS second.
  static constexpr struct {
    const char* keys;
    void (Parts::*run)();
  } kShortcuts[] = {
      {"Ctrl+Shift+D", nullptr},
      {"Ctrl+Shift+R", nullptr},
      {"Ctrl+Shift+P", &Parts::Pulse},
      {"Ctrl+Shift+B", &Parts::Break},
  };
  for (size_t i = 0; i < std::size(kShortcuts); ++i) {
    // The window is the parent, so the keys work wherever the focus is inside it.
    auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(kShortcuts[i].keys)), window);
    QObject::connect(shortcut, &QShortcut::activated, p.bar, [&p, i] {
      if (kShortcuts[i].run != nullptr) return (p.*kShortcuts[i].run)();
      QToolButton* toggle = i == 0 ? p.dtr : p.rts;
      // click flips the button and emits clicked, so the key takes the same way through Toggled as
      // the mouse.
      if (toggle->isEnabled()) toggle->click();
    });
  }
  // Without an explicit hide the bar would appear along with the window when that is first shown,
  // while `shown` is still false.
  p.bar->hide();
  p.Refresh();
}

// Defined here because unique_ptr can only delete Parts where the type is complete.
CLineStrip::~CLineStrip() = default;

int CLineStrip::SetShown(bool shown) {
  Parts& p = *m_parts;
  // A repeated call must not grow or shrink the window a second time.
  if (shown == p.shown) return 0;
  const int height = p.bar->sizeHint().height();
  const int change = shown ? height : -height;
  // Set before the resize, so ReservedHeight already gives the new value to code that runs during
  // it.
  p.shown = shown;
  QWidget* top = p.window;
  // The window's smallest size follows (the caller's), but a smaller window
  // must be allowed before it can be made.
  if (!shown) top->setMinimumHeight(std::max(0, top->minimumHeight() - height));
  // With a hint of 30, a window 400 high becomes 430 when the strip is shown and 400 again when it
  // is hidden.
  top->resize(top->width(), top->height() + change);
  p.bar->setVisible(shown);
  // Placed here as well, in case the resize brings no size event at once.
  Place();
  return change;
}

// Uses the same hint and sign as SetShown, so the caller can adjust the smallest size beforehand.
int CLineStrip::HeightChange(bool shown) const {
  if (shown == m_parts->shown) return 0;
  const int height = m_parts->bar->sizeHint().height();
  return shown ? height : -height;
}

bool CLineStrip::Shown() const {
  return m_parts->shown;
}

int CLineStrip::ReservedHeight() const {
  return m_parts->shown ? m_parts->bar->sizeHint().height() : 0;
}

void CLineStrip::Place() {
  Parts& p = *m_parts;
  const int height = p.bar->sizeHint().height();
  // In a window 430 high, a strip of 30 starts at 400. This is done while hidden too, where it
  // only sets the geometry.
  p.bar->setGeometry(0, p.window->height() - height, p.window->width(), height);
}

void CLineStrip::PortOpened(const std::string& lineInForce) {
  Parts& p = *m_parts;
  // Makes timers left from an earlier opening skip the port.
  ++p.opening;
  p.lineInForce->setText(QString::fromStdString(lineInForce));
  p.Refresh();
}

void CLineStrip::PortClosed() {
  Parts& p = *m_parts;
  ++p.opening;
  p.lineInForce->clear();
  // No line is known without a port, so the lamps become outlines.
  ShowModemStatus(false, {});
  p.Refresh();
}

void CLineStrip::ShowModemStatus(bool known, const platform::ModemStatus& status) {
  const bool lit[] = {status.cts, status.dsr, status.dcd, status.ri};
  for (size_t i = 0; i < m_parts->lamps.size(); ++i) m_parts->lamps[i]->Show(known, lit[i]);
}

int CLineStrip::CustomBaudRate() const {
  bool ok = false;
  const int rate = m_parts->baud->text().toInt(&ok);
  // Empty text, text that is no number and rates out of range all give 0, which stands for no
  // custom rate.
  return ok && rate >= platform::kMinBaudRate && rate <= platform::kMaxBaudRate ? rate : 0;
}

QWidget* CLineStrip::Widget() const {
  return m_parts->bar;
}

}  // namespace line
