// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

#include "platform/gui/accessible_names.h"
#include "platform/gui/app_icon.h"
#include "platform/gui/check_box.h"
#include "platform/gui/drop_list.h"
#include "platform/gui/edit_text.h"
#include "platform/gui/multi_line_edit.h"
#include "platform/gui/push_button.h"
#include "platform/gui/single_line_edit.h"
#include "platform/gui/tab_control.h"

namespace platform::detail {

namespace {

// Builds the Qt widget for each control of a dialog template, and later reads or sets the text of
// such a widget. CreateControl picks a maker by kind; the maker fills the widget and, where the
// control reports events, ties them to the sink with the control's id. Edit styles, the enabled
// state, the focus policy and the pixel rectangle are applied afterwards in one place.
// SetWidgetText and GetWidgetText are given no kind, so they find the widget's class by casts.
QString ToQ(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QWidget* MakeButton(QWidget* parent, const ControlTemplate& c, const ControlEventSink& sink) {
  auto* button = new PushButton(ToQ(c.text), parent, c.kind == ControlKind::DefPushButton);
  // The lambda holds copies of the sink and the id, so neither the template nor the caller's sink
  // has to outlive this call. The button as context ends the connection with the button.
  QObject::connect(button, &QPushButton::clicked, button,
                   [sink, id = c.id] { sink(BN_CLICKED, id); });
  return button;
}

QWidget* MakeCheckBox(QWidget* parent, const ControlTemplate& c, const ControlEventSink& sink) {
  auto* box = new CheckBox(ToQ(c.text), parent);
  // `clicked` comes from the user only (the mouse, keys, an assistive
  // tool's action), as BN_CLICKED does.
  QObject::connect(box, &QCheckBox::clicked, box, [sink, id = c.id] { sink(BN_CLICKED, id); });
  return box;
}

QWidget* MakeMultiLineEdit(QWidget* parent, const ControlTemplate& c,
                           const ControlEventSink& sink) {
  auto* edit = new MultiLineEdit(parent, (c.style & kWantReturn) != 0);
  // Without kAutoHScroll the text wraps even if kWordWrap is not set; only kAutoHScroll on its own
  // gives long lines that run out of view.
  const bool wrap = (c.style & kWordWrap) || !(c.style & kAutoHScroll);
  edit->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  edit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  edit->setVerticalScrollBarPolicy((c.style & kVScrollBar) ? Qt::ScrollBarAlwaysOn
                                                           : Qt::ScrollBarAlwaysOff);
  edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  edit->setTabChangesFocus(true);
  edit->setPlainText(ToQ(c.text));
  // Connected after the template's text is in, so that filling the new edit does not report
  // EN_CHANGE.
  QObject::connect(edit, &QPlainTextEdit::textChanged, edit,
                   [sink, id = c.id] { sink(EN_CHANGE, id); });
  return edit;
}

QWidget* MakeEdit(QWidget* parent, const ControlTemplate& c, const ControlEventSink& sink) {
  if (c.style & kMultiLine) return MakeMultiLineEdit(parent, c, sink);
  auto* edit = new SingleLineEdit(parent);
  // Set before the connection below, for the same reason as in MakeMultiLineEdit: the initial text
  // is no change.
  SetWidgetText(edit, CString(c.text));
  QObject::connect(edit, &QLineEdit::textChanged, edit, [sink, id = c.id] { sink(EN_CHANGE, id); });
  return edit;
}

QWidget* MakeCombo(QWidget* parent, const ControlTemplate& c, const ControlEventSink& sink) {
  auto* combo = new DropList(parent);
  for (std::u16string_view item : c.items) combo->addItem(ToQ(item));
  // QComboBox selects the first item added to an empty list by itself; this puts the combo back to
  // no selection.
  combo->setCurrentIndex(-1);
  // `activated` comes from the user only, as CBN_SELCHANGE does.
  QObject::connect(combo, &QComboBox::activated, combo,
                   [sink, id = c.id] { sink(CBN_SELCHANGE, id); });
  return combo;
}

QWidget* MakeStatic(QWidget* parent, const ControlTemplate& c) {
  auto* label = new QLabel(parent);
  // Keeps a caption that looks like markup from being shown as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setWordWrap(true);
  label->setText(ToQ(c.text));
  return label;
}

QWidget* MakeEtchedLine(QWidget* parent, const ControlTemplate& c) {
  auto* line = new QFrame(parent);
  // A rule as wide as it is high counts as horizontal; ControlRect uses the same test, and the two
  // must agree.
  line->setFrameShape(c.cx >= c.cy ? QFrame::HLine : QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

QWidget* MakeIcon(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setPixmap(ApplicationIcon().pixmap(32, 32));
  return label;
}

QWidget* MakeTab(QWidget* parent, const ControlTemplate& c, const ControlEventSink& sink) {
  auto* tab = new TabControlWidget(parent);
  tab->SetSelectionHandler([sink, id = c.id] { sink(TCN_SELCHANGE, id); });
  return tab;
}

// Pixel rectangle of a control; a few kinds take their height from the
// widget, as their Windows counterparts take it from the font.
QRect ControlRect(QWidget* widget, const ControlTemplate& c, const DialogUnits& units) {
  QRect rect = units.ToPixels(c.x, c.y, c.cx, c.cy);
  switch (c.kind) {
    case ControlKind::ComboDropList:  // the template's height is the dropped list's
      // Needs the finished widget, which is why CreateControl asks for the rectangle last.
      rect.setHeight(widget->sizeHint().height());
      break;
    // An etched rule needs two pixels to show. It grows up (or left), since
    // the controls of a template sit right below (or right of) their rules.
    case ControlKind::EtchedLine:
      // QRect's bottom() is its last row, top + height - 1. A rule at top 10 with height 1 has
      // bottom 10, so top becomes min(10, 9) = 9 and rows 9 and 10 are covered. With height 2 the
      // bottom is 11 and top stays 10.
      if (c.cx >= c.cy)
        rect.setTop(std::min(rect.top(), rect.bottom() + 1 - 2));
      else
        rect.setLeft(std::min(rect.left(), rect.right() + 1 - 2));
      break;
    case ControlKind::Icon:  // an icon control takes the icon's size
      // The same size as the pixmap MakeIcon asks for; the template's own size is ignored.
      rect.setSize(QSize(32, 32));
      break;
    default:
      break;
  }
  return rect;
}

}  // namespace

// The parent needs its final font before this call, since widgets inherit it and a combo's height
// is taken from its size hint. Each ControlKind needs a case that sets `widget`, as the code after
// the switch uses it without a null check.
QWidget* CreateControl(QWidget* parent, const ControlTemplate& c, const DialogUnits& units,
                       const ControlEventSink& sink) {
  QWidget* widget = nullptr;
  switch (c.kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
      widget = MakeButton(parent, c, sink);
      break;
    case ControlKind::CheckBox:
      widget = MakeCheckBox(parent, c, sink);
      break;
    case ControlKind::Edit:
      widget = MakeEdit(parent, c, sink);
      break;
    case ControlKind::ComboDropList:
      widget = MakeCombo(parent, c, sink);
      break;
    case ControlKind::Static:
      widget = MakeStatic(parent, c);
      break;
    case ControlKind::EtchedLine:
      widget = MakeEtchedLine(parent, c);
      break;
    case ControlKind::Icon:
      widget = MakeIcon(parent);
      break;
    case ControlKind::Tab:
      widget = MakeTab(parent, c, sink);
      break;
  }
  // Both edit kinds share the read-only and no-border bits; for other kinds these bits have no
  // effect here.
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setReadOnly(c.style & kReadOnly);
    edit->setFrame(!(c.style & kNoBorder));
  } else if (auto* area = qobject_cast<QPlainTextEdit*>(widget)) {
    area->setReadOnly(c.style & kReadOnly);
    // A read-only edit still has a caret: the keyboard moves it and selects.
    if (c.style & kReadOnly) {
      // Has to come after setReadOnly, which sets the interaction flags itself and would undo
      // this.
      area->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    if (c.style & kNoBorder) area->setFrameShape(QFrame::NoFrame);
  }
  widget->setEnabled(!(c.style & kDisabled));
  // Only the template's tab stops take the focus by Tab (the dialog walks
  // them, see CDialog); a click still focuses whatever takes a click.
  QWidget* receiver = FocusReceiver(widget);
  // Clearing the Tab bit leaves the others: StrongFocus still takes a click, and NoFocus stays
  // NoFocus. NextTabStop in the dialog tests this bit too, so a stop without it would be passed
  // over.
  receiver->setFocusPolicy(
      (c.style & kTabStop) ? Qt::StrongFocus
                           : static_cast<Qt::FocusPolicy>(receiver->focusPolicy() & ~Qt::TabFocus));
  widget->setGeometry(ControlRect(widget, c, units));
  widget->setProperty("controlId", c.id);
  return widget;
}

// A widget of a class not handled here, such as a combo, a tab control or an etched line, is left
// unchanged, since it is no window either.
void SetWidgetText(QWidget* widget, const CString& text) {
  if (widget == nullptr) return;
  const QString q = QString::fromStdU16String(text);
  // MultiLineEdit is a QPlainTextEdit as well, so it must be tested first or the general branch
  // would take it and bypass its SetText.
  if (auto* multiLine = qobject_cast<MultiLineEdit*>(widget)) {
    multiLine->SetText(ToEditLineBreaks(text));
  } else if (auto* area = qobject_cast<QPlainTextEdit*>(widget)) {
    area->setPlainText(ToEditLineBreaks(text));
  } else if (auto* edit = qobject_cast<SingleLineEdit*>(widget)) {
    edit->SetText(q);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(q);
    CaptionChanged(widget, q);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(q);
    CaptionChanged(widget, q);
  } else if (widget->isWindow()) {
    widget->setWindowTitle(q);
  }
}

CString GetWidgetText(const QWidget* widget) {
  if (widget == nullptr) return {};
  // Reading waits for nothing: what the edit was given counts at once.
  if (auto* area = FlushedTextArea(const_cast<QWidget*>(widget))) {
    // The raw text keeps characters such as no-break spaces that toPlainText would replace. Its
    // paragraphs end in U+2029, so it has to pass through FromEditLineBreaks.
    return FromEditLineBreaks(area->document()->toRawText());
  }
  if (auto* edit = qobject_cast<const SingleLineEdit*>(widget)) {
    return edit->Text().toStdU16String();
  }
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
    return button->text().toStdU16String();
  }
  if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text().toStdU16String();
  if (auto* combo = qobject_cast<const QComboBox*>(widget)) {
    // Empty while nothing is selected, as in a combo fresh from MakeCombo.
    return combo->currentText().toStdU16String();
  }
  if (widget->isWindow()) return widget->windowTitle().toStdU16String();
  return {};
}

}  // namespace platform::detail
