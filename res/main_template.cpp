// SPDX-License-Identifier: GPL-3.0-or-later
// Main window: receive area with its buttons, port settings, counters, hint
// line and the tab control that hosts the pages.
#include <array>
#include <string>

#include "res/port_setting_tables.h"
#include "res/resource_ids.h"
#include "res/templates.h"

namespace {

using namespace platform;
using namespace res;

// Item texts made once from the port-setting tables. "COM1", then "\tCOM2"
// ... "\tCOM255": each item after the first starts with a tab.
template <std::size_t N>
struct ItemTexts {
  std::array<std::u16string, N> texts;
  std::array<std::u16string_view, N> views;
};

// The texts are made in place: a view into a short string points into the
// string object itself, so the strings must never move after the views are taken.
template <std::size_t N, class MakeText>
const std::array<std::u16string_view, N>& MakeItems(MakeText makeText) {
  static ItemTexts<N> items;
  static const bool made = [&] {
    for (std::size_t i = 0; i < N; ++i) {
      items.texts[i] = makeText(i);
      items.views[i] = items.texts[i];
    }
    return true;
  }();
  (void)made;
  return items.views;
}

std::u16string Ascii(const std::string& text) {
  return std::u16string(text.begin(), text.end());
}

const auto& kPortItems = MakeItems<kPortCount>(
    [](std::size_t i) { return (i == 0 ? u"" : u"\t") + Ascii("COM" + std::to_string(i + 1)); });
const auto& kBaudItems = MakeItems<kBaudRates.size()>(
    [](std::size_t i) { return Ascii(std::to_string(kBaudRates[i])); });
const auto& kDataBitsItems =
    MakeItems<kDataBits.size()>([](std::size_t i) { return Ascii(std::to_string(kDataBits[i])); });
const auto& kParityItems = MakeItems<kParityRows.size()>(
    [](std::size_t i) { return std::u16string(kParityRows[i].item); });

constexpr std::uint32_t kCounterStyle = kReadOnly | kDisabled;

const ControlTemplate kControls[] = {
    {IDC_BTN_OPEN, ControlKind::PushButton, u"打开串口", 471, 179, 89, 15, kTabStop},
    {IDC_EDIT_RECV, ControlKind::Edit, u"", 9, 33, 411, 177,
     kMultiLine | kAutoVScroll | kVScrollBar | kWordWrap | kTabStop},
    {IDC_CHECK_HEXDISP, ControlKind::CheckBox, u"16进制显示", 141, 17, 51, 10, kTabStop},
    {IDC_BTN_PAUSE, ControlKind::PushButton, u"暂停显示", 198, 14, 50, 14, kTabStop},
    {IDC_BTN_CLEAR, ControlKind::PushButton, u"清除显示", 259, 14, 50, 14, kTabStop},
    {IDC_CHECK_LOG, ControlKind::CheckBox, u"记录日志", 319, 17, 43, 10, kTabStop},
    {IDC_BTN_LOGSET, ControlKind::PushButton, u"设置日志...", 367, 14, 50, 14, kTabStop},
    {IDC_MAIN_LABEL_PORT, ControlKind::Static, u"串口选择", 439, 36, 28, 8},
    {IDC_COMBO_PORT, ControlKind::ComboDropList, u"", 471, 33, 89, 30, kTabStop, kPortItems},
    {IDC_MAIN_LABEL_BAUD, ControlKind::Static, u"波特率", 439, 64, 22, 8},
    {IDC_COMBO_BAUD, ControlKind::ComboDropList, u"", 471, 63, 89, 30, kTabStop, kBaudItems},
    {IDC_MAIN_LABEL_DATABITS, ControlKind::Static, u"数据位", 439, 94, 22, 8},
    {IDC_COMBO_DATABITS, ControlKind::ComboDropList, u"", 471, 93, 89, 30, kTabStop,
     kDataBitsItems},
    {IDC_MAIN_LABEL_STOPBITS, ControlKind::Static, u"停止位", 439, 124, 22, 8},
    {IDC_COMBO_STOPBITS, ControlKind::ComboDropList, u"", 471, 123, 89, 30, kTabStop,
     kStopBitsItems},
    {IDC_MAIN_LABEL_PARITY, ControlKind::Static, u"奇偶检验", 439, 154, 28, 8},
    {IDC_COMBO_PARITY, ControlKind::ComboDropList, u"", 471, 153, 89, 30, kTabStop, kParityItems},
    {IDC_MAIN_LABEL_PORTOP, ControlKind::Static, u"串口操作", 439, 182, 28, 8},
    {IDC_TAB_PAGES, ControlKind::Tab, u"", 7, 226, 561, 136, kTabStop},
    {IDC_MAIN_LINE_TOP, ControlKind::EtchedLine, u"", 7, 10, 560, 1},
    {IDC_MAIN_LINE_MIDDLE, ControlKind::EtchedLine, u"", 7, 212, 559, 1},
    {IDC_MAIN_LINE_LEFT, ControlKind::EtchedLine, u"", 7, 13, 1, 198},
    {IDC_MAIN_LINE_VMIDDLE, ControlKind::EtchedLine, u"", 422, 13, 1, 198},
    {IDC_MAIN_LINE_RIGHT, ControlKind::EtchedLine, u"", 566, 13, 1, 198},
    {IDC_MAIN_LABEL_RECV, ControlKind::Static, u"串口接收:", 13, 16, 31, 8},
    {IDC_MAIN_LABEL_CONFIG, ControlKind::Static, u"串口配置:", 428, 14, 31, 8},
    {IDC_MAIN_LABEL_SEND, ControlKind::Static, u"串口发送:", 12, 215, 31, 8},
    {IDC_EDIT_TXCOUNT, ControlKind::Edit, u"", 47, 213, 80, 12, kCounterStyle},
    {IDC_EDIT_RXCOUNT, ControlKind::Edit, u"", 47, 15, 80, 12, kCounterStyle},
    {IDC_EDIT_HINT, ControlKind::Edit, u"", 179, 214, 389, 12, kCounterStyle | kNoBorder},
    {IDC_MAIN_LABEL_HINT, ControlKind::Static, u"操作提示:", 142, 215, 31, 8},
};

// Captions that name controls with no label beside them: the receive area's
// label stands above it, and the send pages' tab control has the label of
// the send area.
const LabelFor kLabels[] = {
    {IDC_MAIN_LABEL_RECV, IDC_EDIT_RECV},
    {IDC_MAIN_LABEL_SEND, IDC_TAB_PAGES},
};

}  // namespace

const platform::DialogTemplate res::kMainDialogTemplate = {
    IDD_MAIN_DIALOG,
    575,
    370,
    9,
    u"Quilvane（岚雀串口）-更佳的串口操作体验",
    platform::kDlgPopup | platform::kDlgSizable,
    kControls,
    kLabels,
};
