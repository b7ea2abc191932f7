// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Counts the paints of a widget.
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace qvtest {

class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace qvtest
