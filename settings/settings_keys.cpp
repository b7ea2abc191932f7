// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_keys.h"

namespace settings {

namespace {

using V = SettingsValues;
using enum ValueKind;
// Lists the file's keys as constant rows, together with the orders in which loading and saving
// walk them. Each row ties a section and key name to a SettingsValues field through a member
// pointer, so the code that reads and writes needs to know no single key. The order tables point
// to these rows, which lets one row serve loading, saving and the log settings without being
// repeated. The store's hundred commands have no rows of their own: their names are put together
// from a prefix, a page and a place.
constexpr NumberFormat kD = NumberFormat::kDecimal;
constexpr NumberFormat kD1 = NumberFormat::kDecimalWidth1;

// Section and key names are part of the file format. After a change of name, values stored under
// the old one would no longer be found and would read as defaults.
constexpr std::u16string_view kComConfig = u"COMCONFIG";
constexpr std::u16string_view kComRxConfig = u"COMRXCONFIG";
constexpr std::u16string_view kLogConfig = u"LOGCONFIG";
constexpr std::u16string_view kSingleSend = u"SINGLE_SEND_CONFIG";
constexpr std::u16string_view kMultiSend = u"MUL_SEND_CONFIG";
constexpr std::u16string_view kDgusSend = u"DGUS_SEND_CONFIG";

// Port settings.
constexpr KeyRow kComNum{kComConfig, u"COM_NUM", kNumber, kD, &V::portIndex};
// Rows in this short form give section, key, kind, format and number field by position. Text rows
// name their members instead, because `text` comes after `number` in KeyRow.
constexpr KeyRow kComBaudRate{kComConfig, u"COM_BAUDRATE", kNumber, kD, &V::baudIndex};
constexpr KeyRow kComDataBits{kComConfig, u"COM_DATABITS", kNumber, kD, &V::dataBitsIndex};
constexpr KeyRow kComStopBits{kComConfig, u"COM_STOPBITS", kNumber, kD, &V::stopBitsIndex};
constexpr KeyRow kComParity{kComConfig, u"COM_PARITY", kNumber, kD, &V::parityIndex};
// Receive display.
constexpr KeyRow kHexDisplay{kComRxConfig, u"COMRECV_HEXDISP", kFlag, kD, &V::hexDisplay};
// Receive log.
constexpr KeyRow kLogHeader{
    .section = kLogConfig, .key = u"LOGHEADAPPEND", .kind = kAnsiText, .text = &V::logHeader};
constexpr KeyRow kLogFileName{
    .section = kLogConfig, .key = u"LOGFILENAME", .kind = kAnsiText, .text = &V::logFileName};
// Single-send page.
constexpr KeyRow kSendPeriod{kSingleSend, u"SENDPERIOD", kNumber, kD, &V::period};
// A multi-line row needs countKey as well as key; its format applies to the count, not to the
// text.
constexpr KeyRow kSendContent{.section = kSingleSend,
                              .key = u"SENDCONTENT",
                              .kind = kMultiLineText,
                              .format = kD,
                              .text = &V::sendText,
                              .countKey = u"SENDCONTENT_NEWLINE"};
constexpr KeyRow kSendInsert{
    .section = kSingleSend, .key = u"SENDINSERTDATA", .kind = kText, .text = &V::insertText};
constexpr KeyRow kHexSend{kSingleSend, u"HEX_SEND", kFlag, kD1, &V::hexSend};
// Multi-send page and the main window's tab.
constexpr KeyRow kCurPage{kMultiSend, u"MUL_SEND_CONFIG_CURPAGE", kNumber, kD1, &V::curPage};
constexpr KeyRow kCurTab{kMultiSend, u"MUL_SEND_CONFIG_CURTABNUM", kTabIndex, kD1, &V::curTab};
// DGUS page.
constexpr KeyRow kDgusHead{
    .section = kDgusSend, .key = u"DGUS_SEND_CONFIG_HEAD", .kind = kText, .text = &V::dgusHead};
constexpr KeyRow kDgusIns{
    .section = kDgusSend, .key = u"DGUS_SEND_CONFIG_INS", .kind = kText, .text = &V::dgusIns};
constexpr KeyRow kDgusAddr{
    .section = kDgusSend, .key = u"DGUS_SEND_CONFIG_ADDR", .kind = kText, .text = &V::dgusAddr};
constexpr KeyRow kDgusContent{.section = kDgusSend,
                              .key = u"DGUS_SEND_CONFIG_CONTENT",
                              .kind = kMultiLineText,
                              .format = kD,
                              .text = &V::dgusContent,
                              .countKey = u"DGUS_SEND_CONFIG_NEWLINE"};
constexpr KeyRow kDgusDecValue{kDgusSend, u"DGUS_SEND_CONFIG_CONTENT_DECVALUE", kFlag, kD1,
                               &V::dgusDecValue};

// Keeps the last two decimal digits of a number that is not negative: 7 gives "07", 42 gives "42",
// and 123 would give "23".
std::u16string TwoDigits(int number) {
  return {static_cast<char16_t>(u'0' + number / 10 % 10),
          static_cast<char16_t>(u'0' + number % 10)};
}

}  // namespace

// A key added here also belongs in kSaveBeforeStore or kLogSettingsKeys, or it is loaded but never
// saved. The array size must match the entries: missing ones would be null pointers, which the
// loops dereference.
const std::array<const KeyRow*, 14> kLoadBeforeStore = {
    &kComNum,     &kComBaudRate, &kComDataBits, &kComStopBits, &kComParity,
    &kHexDisplay, &kLogHeader,   &kLogFileName, &kSendPeriod,  &kSendContent,
    &kHexSend,    &kSendInsert,  &kCurPage,     &kCurTab};

const std::array<const KeyRow*, 12> kSaveBeforeStore = {
    &kComNum,     &kComBaudRate, &kComDataBits, &kComStopBits, &kComParity, &kHexDisplay,
    &kSendPeriod, &kSendContent, &kSendInsert,  &kHexSend,     &kCurPage,   &kCurTab};

const std::array<const KeyRow*, 2> kLogSettingsKeys = {&kLogHeader, &kLogFileName};

// The kind tells the loops which member pointer is set: `flags` in the first two groups, `texts`
// in the last. The other one stays null.
const std::array<StoreKeyRow, 3> kStoreKeys = {{
    {.keyPrefix = u"HEX_SEND_CHECK", .kind = kFlag, .format = kD1, .flags = &V::itemHex},
    {.keyPrefix = u"APPEND_NEWLINE", .kind = kFlag, .format = kD1, .flags = &V::itemCrLf},
    {.keyPrefix = u"SEND_CONTENT", .kind = kText, .texts = &V::itemText},
}};

const std::array<const KeyRow*, 5> kAfterStore = {&kDgusHead, &kDgusIns, &kDgusAddr, &kDgusContent,
                                                  &kDgusDecValue};

std::u16string StoreSection(int page) {
  return u"MUL_SEND_CONFIG_P" + TwoDigits(page);
}

// The same key names recur on each page, and only the section tells them apart: SEND_CONTENT07 is
// command 7 in section P00 and command 37 in P03.
std::u16string StoreKey(std::u16string_view prefix, int place) {
  return std::u16string(prefix) + TwoDigits(place);
}

}  // namespace settings
