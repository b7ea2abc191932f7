// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/tab_control.h"

#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>
#include <algorithm>

namespace platform::detail {

namespace {

// A tab strip no taller than the room the page rectangle leaves it.
class TabStrip : public QTabBar {
 public:
  using QTabBar::QTabBar;

 protected:
  QSize tabSizeHint(int index) const override {
    QSize size = QTabBar::tabSizeHint(index);
    size.setHeight(std::min(size.height(), kTabStripHeight));
    return size;
  }
};

}  // namespace

TabControlWidget::TabControlWidget(QWidget* parent) : QWidget(parent), m_strip(new TabStrip(this)) {
  m_strip->setDrawBase(false);
  m_strip->setExpanding(false);
  // The strip is what takes the focus and shows it; the frame around the
  // pages passes it on.
  setFocusProxy(m_strip);
  // Qt emits currentChanged for changes made by the program as well; m_bSelecting is what tells
  // them from the user's.
  QObject::connect(m_strip, &QTabBar::currentChanged, this, [this] {
    if (!m_bSelecting && m_onUserSelect) m_onUserSelect();
  });
}

int TabControlWidget::SelectSilently(int index) {
  const int previous = m_strip->currentIndex();
  // The signal is emitted inside setCurrentIndex, so the flag has to cover just that call. The
  // result is -1 when no tab was selected before.
  m_bSelecting = true;
  m_strip->setCurrentIndex(index);
  m_bSelecting = false;
  return previous;
}

int TabControlWidget::InsertSilently(int index, const QString& text) {
  m_bSelecting = true;
  // Qt appends the tab when the index is out of range, so the index it really got is returned.
  const int at = m_strip->insertTab(index, text);
  m_bSelecting = false;
  return at;
}

void TabControlWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // No layout manages the strip; it is placed here on each resize, over the full width.
  m_strip->setGeometry(0, 0, width(), std::min(m_strip->sizeHint().height(), kTabStripHeight));
}

void TabControlWidget::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionTabWidgetFrame frame;
  frame.initFrom(this);
  // The frame starts on the strip's last pixel row so the two join: a strip of 25 gives top 24 and
  // a frame of height() - 24.
  const int top = std::min(m_strip->sizeHint().height(), kTabStripHeight) - 1;
  frame.rect = QRect(0, top, width(), height() - top);
  frame.shape = QTabBar::RoundedNorth;
  frame.tabBarSize = m_strip->sizeHint();
  frame.tabBarRect = m_strip->geometry();
  painter.drawPrimitive(QStyle::PE_FrameTabWidget, frame);
}

QWidget* FocusReceiver(QWidget* control) {
  if (auto* tab = dynamic_cast<TabControlWidget*>(control)) return tab->Strip();
  return control;
}

}  // namespace platform::detail
