// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drop-down list control. Its items are drawn as the dialog font draws a
// plain text: a tab in an item is a gap of a few spaces before what follows,
// never a column. The items themselves keep their tabs.
#include <QComboBox>

namespace platform::detail {

class DropList : public QComboBox {
 public:
  explicit DropList(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace platform::detail
