// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/device_simulator/talker_device.h"

#include <cstdio>
#include <iterator>
#include <string_view>

#include "platform/codepage.h"

namespace devsim {

namespace {

// Words a device of the kind this program serves might well print.
constexpr std::u16string_view kWords[] = {u"你好", u"温度", u"湿度", u"电压", u"串口", u"数据"};

}  // namespace

std::string TalkerLine(std::uint32_t number) {
  char counter[16];
  std::snprintf(counter, sizeof counter, "%05u", static_cast<unsigned>(number));
  const std::u16string_view word = kWords[(number - 1) % std::size(kWords)];
  return "talker " + std::string(counter) + " " + platform::EncodeAnsi(word) + "\r\n";
}

}  // namespace devsim
