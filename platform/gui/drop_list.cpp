// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/drop_list.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace platform::detail {

namespace {

// Rows the opened list shows before it scrolls.
constexpr int kVisibleItems = 30;

// How many spaces' width a tab in an item takes when drawn.
constexpr int kTabGapSpaces = 4;

// An item's text as the list and the closed control draw it.
QString ItemDisplayText(const QString& itemText) {
  QString shown = itemText;
  shown.replace(QLatin1Char('\t'), QString(kTabGapSpaces, QLatin1Char(' ')));
  return shown;
}

// Draws the opened list's items. Qt's own delegates expand a tab to a tab
// stop, or (the menu-like one) take it for the start of a right-aligned
// shortcut column.
class DropListItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QString displayText(const QVariant& value, const QLocale& locale) const override {
    return ItemDisplayText(QStyledItemDelegate::displayText(value, locale));
  }
};

}  // namespace

DropList::DropList(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  setMaxVisibleItems(kVisibleItems);
  setItemDelegate(new DropListItemDelegate(this));
}

void DropList::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox option;
  initStyleOption(&option);
  option.currentText = ItemDisplayText(option.currentText);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

}  // namespace platform::detail
