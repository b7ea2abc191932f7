// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dialog templates as data: what a dialog holds and where, in dialog units.
// The dialog layer turns a template into real widgets; templates themselves
// are plain constant tables (see res/).
#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

enum class ControlKind : std::uint8_t {
  PushButton,
  DefPushButton,  // the default button (Return)
  CheckBox,       // automatic check box
  Edit,
  ComboDropList,  // drop-down list: pick an item, no typing
  Static,         // static text
  EtchedLine,     // etched horizontal or vertical rule
  Icon,           // the application icon
  Tab,            // tab control; pages are child dialogs in its client area
};

// Style flags; only the ones the templates use.
enum ControlStyle : std::uint32_t {
  kStyleNone = 0,
  kMultiLine = 1u << 0,
  kReadOnly = 1u << 1,
  kDisabled = 1u << 2,
  kWordWrap = 1u << 3,    // multi-line edit breaks long lines (no horizontal auto-scroll)
  kWantReturn = 1u << 4,  // Return inserts a line break
  kNoBorder = 1u << 5,
  kVScrollBar = 1u << 6,
  kAutoVScroll = 1u << 7,
  kAutoHScroll = 1u << 8,
  kTabStop = 1u << 9,
  kSorted = 1u << 10,  // combo items sorted (no template uses it)
};

enum DialogStyle : std::uint32_t {
  kDlgChild = 1u << 0,    // page: child window without caption
  kDlgPopup = 1u << 1,    // top-level window with caption and system menu
  kDlgSizable = 1u << 2,  // sizing border, minimize and maximize boxes
};

struct ControlTemplate {
  int id;  // -1 for a control the code never addresses
  ControlKind kind;
  std::u16string_view text;
  int x, y, cx, cy;  // dialog units
  std::uint32_t style = kStyleNone;
  std::span<const std::u16string_view> items = {};  // initial combo items
};

// A control named by another control's caption, where the rule that finds a
// label beside a control does not (see control_labels.h).
struct LabelFor {
  int labelId;
  int controlId;
};

struct DialogTemplate {
  int id;
  int cx, cy;     // dialog units
  int pointSize;  // the template's font size
  std::u16string_view caption;
  std::uint32_t style;
  std::span<const ControlTemplate> controls;  // in template (tab) order
  std::span<const LabelFor> labels = {};
};

}  // namespace platform
