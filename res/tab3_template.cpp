// SPDX-License-Identifier: GPL-3.0-or-later
// DGUS page: frame fields, payload, frame preview and the fixed-frame buttons.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "res/resource_ids_pages.h"
#include "res/templates.h"

namespace {

using namespace platform;
using namespace res::tab3;

// Screen list items: "0", then "\t1" ... "\t255". Built at compile time so the
// template is complete before any code runs.
struct ScreenItemChars {
  // Four units hold the longest item exactly: a tab and three digits. No room is left for a
  // terminator, so an item can only be read together with its entry in `lengths`.
  std::array<std::array<char16_t, 4>, kScreenCount> chars{};
  std::array<std::size_t, kScreenCount> lengths{};
};

// Turns each screen number into digits, lowest first, then copies them backwards behind the tab.
// For 207 the first loop collects 7, 0, 2 and the second writes "\t207", giving length 4.
constexpr ScreenItemChars MakeScreenItemChars() {
  ScreenItemChars out;
  // Screen 0 is set by hand: it has no tab, and the digit loop below stops at zero, so it would
  // give no digit at all.
  out.chars[0][0] = u'0';
  out.lengths[0] = 1;
  for (int screen = 1; screen < kScreenCount; ++screen) {
    char16_t digits[3] = {};
    int count = 0;
    for (int rest = screen; rest > 0; rest /= 10) digits[count++] = char16_t(u'0' + rest % 10);
    auto& item = out.chars[screen];
    std::size_t length = 0;
    item[length++] = u'\t';
    while (count > 0) item[length++] = digits[--count];
    out.lengths[screen] = length;
  }
  return out;
}

// Has static storage because the views in kScreenItems point into it; they could not be constants
// over a temporary.
constexpr ScreenItemChars kScreenItemChars = MakeScreenItemChars();

constexpr std::array<std::u16string_view, kScreenCount> MakeScreenItems() {
  std::array<std::u16string_view, kScreenCount> items{};
  for (int i = 0; i < kScreenCount; ++i) {
    // The length is passed explicitly because "\t255" fills its array, and a search for a
    // terminator would run on past it.
    items[i] = {kScreenItemChars.chars[i].data(), kScreenItemChars.lengths[i]};
  }
  return items;
}

// An item's index equals the screen number it shows, so the order must stay ascending without
// gaps.
constexpr std::array<std::u16string_view, kScreenCount> kScreenItems = MakeScreenItems();

// Style of the three one-line frame fields; the payload edit lists its own flags because it is
// multi-line and scrolls.
constexpr std::uint32_t kFieldEdit = kAutoHScroll | kTabStop;

// Each row gives id, kind, text, x, y, width and height, then an optional style and list items.
// The button column starts at x 476 and is 60 wide, so it ends at 536, inside the page width of
// 542.
constexpr ControlTemplate kControls[] = {
    {IDC_EDIT_DGUS_CONTENT, ControlKind::Edit, u"", 7, 42, 459, 76,
     kMultiLine | kWantReturn | kAutoHScroll | kVScrollBar | kTabStop},
    {IDC_STATIC_DGUS_HEAD, ControlKind::Static, u"DGUS帧头（16进制）", 9, 11, 76, 8},
    {IDC_EDIT_DGUS_HEAD, ControlKind::Edit, u"", 90, 9, 56, 14, kFieldEdit},
    {IDC_BTN_DGUS_VERSION, ControlKind::PushButton, u"获取版本号", 476, 32, 60, 18, kTabStop},
    {IDC_STATIC_DGUS_INS, ControlKind::Static, u"DGUS指令（16进制）", 161, 11, 79, 8},
    {IDC_EDIT_DGUS_INS, ControlKind::Edit, u"", 248, 9, 56, 14, kFieldEdit},
    {IDC_STATIC_DGUS_ADDR, ControlKind::Static, u"地址（16进制）", 345, 11, 59, 8},
    {IDC_EDIT_DGUS_ADDR, ControlKind::Edit, u"", 409, 9, 56, 14, kFieldEdit},
    {IDC_STATIC_DGUS_FRAME, ControlKind::Static,
     u"发送内容，文本为ASCII或汉字，数值为英文逗号隔开的十进制数值。默认发送文本数据。", 34, 122,
     431, 8},
    {IDC_STATIC_DGUS_NOTE, ControlKind::Static, u"说明：", 7, 122, 24, 8},
    {IDC_BTN_DGUS_SWITCH, ControlKind::PushButton, u"切屏", 476, 80, 33, 24, kTabStop},
    {IDC_COMBO_DGUS_SCREEN, ControlKind::ComboDropList, u"", 476, 118, 60, 30,
     kVScrollBar | kTabStop, kScreenItems},
    {IDC_STATIC_DGUS_SCREEN, ControlKind::Static, u"切换到第几屏", 478, 108, 51, 8},
    {IDC_BTN_DGUS_CLEARCURVE, ControlKind::PushButton, u"清除曲线", 476, 56, 60, 18, kTabStop},
    {IDC_CHECK_DGUS_DECVALUE, ControlKind::CheckBox,
     u"发送十进制双字节无符号字数值数据，以英文逗号分隔（例如曲线数据）", 8, 30, 272, 10, kTabStop},
    {IDC_STATIC_DGUS_HLINE, ControlKind::EtchedLine, u"", 7, 26, 462, 1},
    {IDC_STATIC_DGUS_VLINE, ControlKind::EtchedLine, u"", 470, 27, 1, 103},
    {IDC_BTN_DGUS_NEXT, ControlKind::PushButton, u"++", 514, 80, 22, 11, kTabStop},
    {IDC_BTN_DGUS_PREV, ControlKind::PushButton, u"- -", 514, 93, 22, 11, kTabStop},
    {IDC_BTN_DGUS_SEND, ControlKind::PushButton, u"发送数据", 476, 7, 60, 18, kTabStop},
};

// The content is what the send button sends; the screen list's label stands
// above it.
constexpr LabelFor kLabels[] = {
    {IDC_BTN_DGUS_SEND, IDC_EDIT_DGUS_CONTENT},
    {IDC_STATIC_DGUS_SCREEN, IDC_COMBO_DGUS_SCREEN},
};

}  // namespace

// The extern declaration in res/templates.h gives this constant external linkage; without it,
// constexpr would keep the name local to this source.
constexpr platform::DialogTemplate res::kTab3Template = {
    IDD_TAB3, 542, 137, 8, u"", platform::kDlgChild, kControls, kLabels,
};
