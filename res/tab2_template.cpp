// SPDX-License-Identifier: GPL-3.0-or-later
// Multi-send page: ten command rows in two columns and the page switcher.
// The rows are generated from a placement table; their controls are
// interleaved with the column headers in the page's tab order.
#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "res/resource_ids_pages.h"
#include "res/templates.h"

namespace {

using namespace platform;
using namespace res::tab2;

constexpr int kCheckCx = 9, kCheckCy = 10;
constexpr int kEditCx = 177, kEditCy = 14;
constexpr int kSendCx = 23, kSendCy = 14;

struct ColumnX {
  int hex, cmd, crlf, send;
};

struct Column {
  ColumnX x;     // left edges of the row controls
  int firstRow;  // its headers follow this row's hex box in the tab order
  ControlTemplate hexHead, cmdHead;
};

constexpr Column kColumns[] = {
    {{10, 26, 208, 224},
     0,
     {IDC_MULTI_HEXHEAD_L, ControlKind::Static, u"16进制发送", 11, 9, 41, 8},
     {IDC_MULTI_CMDHEAD_L, ControlKind::Static, u"指令内容", 108, 9, 33, 8}},
    {{260, 276, 458, 474},
     5,
     {IDC_MULTI_HEXHEAD_R, ControlKind::Static, u"16进制发送", 248, 9, 41, 8},
     {IDC_MULTI_CMDHEAD_R, ControlKind::Static, u"指令内容", 352, 9, 33, 8}},
};

// The rows' y positions are not evenly spaced, so each row has its own.
struct Row {
  int column;
  int hexY, cmdY, crlfY, sendY;
  std::u16string_view caption;  // the send button's caption until a page is shown
};

constexpr Row kRows[kRowCount] = {
    {0, 26, 24, 27, 24, u"00"}, {0, 44, 42, 45, 42, u"01"}, {0, 62, 60, 63, 60, u"02"},
    {0, 80, 78, 82, 78, u"03"}, {0, 98, 96, 99, 96, u"04"}, {1, 27, 24, 27, 23, u"05"},
    {1, 45, 42, 45, 41, u"06"}, {1, 63, 60, 63, 59, u"07"}, {1, 81, 78, 82, 77, u"08"},
    {1, 99, 96, 99, 95, u"09"},
};

constexpr ControlTemplate kPageSwitcher[] = {
    {IDC_MULTI_FIRST, ControlKind::PushButton, u"首页", 513, 76, 37, 14, kTabStop},
    {IDC_MULTI_LAST, ControlKind::PushButton, u"尾页", 513, 95, 37, 14, kTabStop},
    {IDC_MULTI_PREV, ControlKind::PushButton, u"上页", 513, 57, 37, 14, kTabStop},
    {IDC_MULTI_NEXT, ControlKind::PushButton, u"下页", 513, 38, 37, 14, kTabStop},
    {IDC_MULTI_PAGECOUNT, ControlKind::Static, u"（共10页）", 510, 26, 41, 8},
    {IDC_MULTI_PAGELABEL, ControlKind::Static, u"当前页:", 484, 11, 28, 8},
    {IDC_MULTI_PAGE, ControlKind::Edit, u"", 514, 9, 32, 13, kReadOnly | kAutoHScroll | kTabStop},
    {IDC_MULTI_DIVIDER, ControlKind::EtchedLine, u"", 253, 26, 1, 82},
};

constexpr ControlTemplate kCrLfHeads[] = {
    {IDC_MULTI_CRLFHEAD_L, ControlKind::Static, u"CR/LF", 205, 16, 20, 8},
    {IDC_MULTI_CRLFHEAD_R, ControlKind::Static, u"CR/LF", 453, 16, 20, 8},
};

constexpr std::size_t kControlCount = std::size_t{4} * kRowCount + 2 * std::size(kColumns) +
                                      std::size(kPageSwitcher) + std::size(kCrLfHeads);

constexpr std::array<ControlTemplate, kControlCount> MakeControls() {
  std::array<ControlTemplate, kControlCount> out{};
  std::size_t n = 0;
  auto add = [&](const ControlTemplate& control) { out[n++] = control; };

  for (int r = 0; r < kRowCount; ++r) {
    const Row& row = kRows[r];
    const Column& column = kColumns[row.column];
    add({kRowHexIds[r], ControlKind::CheckBox, u"", column.x.hex, row.hexY, kCheckCx, kCheckCy,
         kTabStop});
    if (r == column.firstRow) {
      add(column.hexHead);
      add(column.cmdHead);
    }
    add({kRowCmdIds[r], ControlKind::Edit, u"", column.x.cmd, row.cmdY, kEditCx, kEditCy,
         kAutoHScroll | kTabStop});
    add({kRowSendIds[r], ControlKind::PushButton, row.caption, column.x.send, row.sendY, kSendCx,
         kSendCy, kTabStop});
  }
  for (const ControlTemplate& control : kPageSwitcher) add(control);
  for (int r = 0; r < kRowCount; ++r) {
    const Row& row = kRows[r];
    add({kRowCrLfIds[r], ControlKind::CheckBox, u"", kColumns[row.column].x.crlf, row.crlfY,
         kCheckCx, kCheckCy, kTabStop});
  }
  for (const ControlTemplate& control : kCrLfHeads) add(control);

  // Not a constant expression (so the build fails) if the tables and the
  // count above disagree.
  if (n != kControlCount) throw "multi-send page: control count mismatch";
  return out;
}

constexpr std::array<ControlTemplate, kControlCount> kControls = MakeControls();

// The rows' check boxes and command edits have no caption: the headers of
// their column name them.
constexpr std::size_t kNamedPerRow = 3;

constexpr std::array<LabelFor, kNamedPerRow * kRowCount> MakeLabels() {
  std::array<LabelFor, kNamedPerRow * kRowCount> out{};
  std::size_t n = 0;
  for (int r = 0; r < kRowCount; ++r) {
    const bool left = kRows[r].column == 0;
    out[n++] = {kColumns[kRows[r].column].hexHead.id, kRowHexIds[r]};
    out[n++] = {kColumns[kRows[r].column].cmdHead.id, kRowCmdIds[r]};
    out[n++] = {left ? IDC_MULTI_CRLFHEAD_L : IDC_MULTI_CRLFHEAD_R, kRowCrLfIds[r]};
  }
  return out;
}

constexpr std::array<LabelFor, kNamedPerRow* kRowCount> kLabels = MakeLabels();

}  // namespace

constexpr platform::DialogTemplate res::kTab2Template = {
    IDD_TAB2, 559, 116, 8, u"", platform::kDlgChild, kControls, kLabels,
};
