#include "settings/settings_keys.h"

namespace settings {

namespace {

using V = SettingsValues;
using enum ValueKind;
constexpr NumberFormat kD = NumberFormat::kDecimal;
constexpr NumberFormat kD1 = NumberFormat::kDecimalWidth1;

constexpr std::u16string_view kComConfig = u"COMCONFIG";
constexpr std::u16string_view kComRxConfig = u"COMRXCONFIG";
constexpr std::u16string_view kLogConfig = u"LOGCONFIG";
constexpr std::u16string_view kSingleSend = u"SINGLE_SEND_CONFIG";
constexpr std::u16string_view kMultiSend = u"MUL_SEND_CONFIG";
constexpr std::u16string_view kDgusSend = u"DGUS_SEND_CONFIG";

// Port settings.
constexpr KeyRow kComNum{kComConfig, u"COM_NUM", kNumber, kD, &V::portIndex};
constexpr KeyRow kComBaudRate{kComConfig, u"COM_BAUDRATE", kNumber, kD, &V::baudIndex};
constexpr KeyRow kComDataBits{kComConfig, u"COM_DATABITS", kNumber, kD, &V::dataBitsIndex};
constexpr KeyRow kComStopBits{kComConfig, u"COM_STOPBITS", kNumber, kD, &V::stopBitsIndex};
constexpr KeyRow kComParity{kComConfig, u"COM_PARITY", kNumber, kD, &V::parityIndex};
// Receive display.
constexpr KeyRow kHexDisplay{kComRxConfig, u"COMRECV_HEXDISP", kFlag, kD, &V::hexDisplay};
// Receive log.
constexpr KeyRow kLogHeader{kLogConfig, u"LOGHEADAPPEND", kAnsiText, kD, nullptr, &V::logHeader};
constexpr KeyRow kLogFileName{kLogConfig, u"LOGFILENAME", kAnsiText, kD, nullptr, &V::logFileName};
// Single-send page.
constexpr KeyRow kSendPeriod{kSingleSend, u"SENDPERIOD", kNumber, kD, &V::period};
constexpr KeyRow kSendContent{kSingleSend, u"SENDCONTENT", kMultiLineText,        kD,
                              nullptr,     &V::sendText,   u"SENDCONTENT_NEWLINE"};
constexpr KeyRow kSendInsert{kSingleSend, u"SENDINSERTDATA", kText, kD, nullptr, &V::insertText};
constexpr KeyRow kHexSend{kSingleSend, u"HEX_SEND", kFlag, kD1, &V::hexSend};
// Multi-send page and the main window's tab.
constexpr KeyRow kCurPage{kMultiSend, u"MUL_SEND_CONFIG_CURPAGE", kNumber, kD1, &V::curPage};
constexpr KeyRow kCurTab{kMultiSend, u"MUL_SEND_CONFIG_CURTABNUM", kTabIndex, kD1, &V::curTab};
// DGUS page.
constexpr KeyRow kDgusHead{kDgusSend, u"DGUS_SEND_CONFIG_HEAD", kText, kD, nullptr, &V::dgusHead};
constexpr KeyRow kDgusIns{kDgusSend, u"DGUS_SEND_CONFIG_INS", kText, kD, nullptr, &V::dgusIns};
constexpr KeyRow kDgusAddr{kDgusSend, u"DGUS_SEND_CONFIG_ADDR", kText, kD, nullptr, &V::dgusAddr};
constexpr KeyRow kDgusContent{
    kDgusSend,       u"DGUS_SEND_CONFIG_CONTENT", kMultiLineText, kD, nullptr,
    &V::dgusContent, u"DGUS_SEND_CONFIG_NEWLINE"};
constexpr KeyRow kDgusDecValue{kDgusSend, u"DGUS_SEND_CONFIG_CONTENT_DECVALUE", kFlag, kD1,
                               &V::dgusDecValue};

std::u16string TwoDigits(int number) {
  return {static_cast<char16_t>(u'0' + number / 10 % 10),
          static_cast<char16_t>(u'0' + number % 10)};
}

}  // namespace

const std::array<const KeyRow*, 14> kLoadBeforeStore = {
    &kComNum,     &kComBaudRate, &kComDataBits, &kComStopBits, &kComParity,
    &kHexDisplay, &kLogHeader,   &kLogFileName, &kSendPeriod,  &kSendContent,
    &kHexSend,    &kSendInsert,  &kCurPage,     &kCurTab};

const std::array<const KeyRow*, 12> kSaveBeforeStore = {
    &kComNum,     &kComBaudRate, &kComDataBits, &kComStopBits, &kComParity, &kHexDisplay,
    &kSendPeriod, &kSendContent, &kSendInsert,  &kHexSend,     &kCurPage,   &kCurTab};

const std::array<StoreKeyRow, 3> kStoreKeys = {{
    {u"HEX_SEND_CHECK", kFlag, kD1, &V::itemHex},
    {u"APPEND_NEWLINE", kFlag, kD1, &V::itemCrLf},
    {u"SEND_CONTENT", kText, kD1, nullptr, &V::itemText},
}};

const std::array<const KeyRow*, 5> kAfterStore = {&kDgusHead, &kDgusIns, &kDgusAddr, &kDgusContent,
                                                  &kDgusDecValue};

std::u16string StoreSection(int page) {
  return u"MUL_SEND_CONFIG_P" + TwoDigits(page);
}

std::u16string StoreKey(std::u16string_view prefix, int place) {
  return std::u16string(prefix) + TwoDigits(place);
}

}  // namespace settings
