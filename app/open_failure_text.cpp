// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/open_failure_text.h"

#include <cerrno>
#include <cstdint>

#include "platform/codepage.h"

namespace app {

namespace {

using platform::SerialOpenStep;

// Builds the message for a port that failed to open. CauseOf reduces the failing step and its
// errno to a Cause, which GatherOpenFailureFacts uses to decide what to ask the system.
// FormatOpenFailure derives the cause again to choose the advice, so both need the same error, or
// the facts will not fit the advice.
enum class Cause { kOther, kPermission, kBusy, kMissing, kRefusedSetting, kNoTelnetAnswer };

// The window's own names of the line settings, as its labels show them.
std::u16string SettingLabel(platform::SerialSetting setting) {
  switch (setting) {
    case platform::SerialSetting::kBaudRate:
      return u"波特率";
    case platform::SerialSetting::kDataBits:
      return u"数据位";
    case platform::SerialSetting::kParity:
      return u"奇偶检验";
    case platform::SerialSetting::kStopBits:
      return u"停止位";
    case platform::SerialSetting::kNone:
      break;
  }
  return u"";
}

// The step decides how an errno is read: EBUSY means busy when opening or taking exclusive use,
// while the lock step looks for EWOULDBLOCK. Whatever has no case of its own becomes kOther, which
// yields no advice.
Cause CauseOf(const platform::SerialOpenError& error) {
  const int err = error.err;
  switch (error.step) {
    case SerialOpenStep::kOpen:
      if (err == EACCES || err == EPERM) return Cause::kPermission;
      if (err == EBUSY) return Cause::kBusy;
      if (err == ENOENT || err == ENODEV || err == ENXIO) return Cause::kMissing;
      return Cause::kOther;
    case SerialOpenStep::kLock:  // another opening holds the flock
      return err == EWOULDBLOCK ? Cause::kBusy : Cause::kOther;
    case SerialOpenStep::kExclusive:
      return err == EBUSY ? Cause::kBusy : Cause::kOther;
    // The advice for a refused setting needs its label and values, so a failure that names no
    // setting is kept out of that case.
    case SerialOpenStep::kLineSettings:
      return error.refusal.setting != platform::SerialSetting::kNone ? Cause::kRefusedSetting
                                                                     : Cause::kOther;
    case SerialOpenStep::kNegotiate:
      // A raw port never answers the option: its bytes just go to the device.
      return err == ETIMEDOUT ? Cause::kNoTelnetAnswer : Cause::kOther;
    default:
      return Cause::kOther;
  }
}

// Two holders read as "a (PID 12), b (PID 34)"; the separator goes in only once there is text
// before it.
std::u16string HoldersText(const std::vector<platform::DeviceHolder>& holders) {
  std::string text;
  for (const platform::DeviceHolder& holder : holders) {
    if (!text.empty()) text += ", ";
    text += holder.name + " (PID " + std::to_string(holder.pid) + ")";
  }
  return platform::DecodeUtf8(text);
}

// The setting is passed along because the same number reads differently for a baud rate than for a
// parity.
std::u16string ValueText(const platform::SerialSettingRefusal& refusal, std::uint32_t value) {
  return platform::DecodeUtf8(platform::SerialSettingValueText(refusal.setting, value));
}

// The third line: what the user can do, or what a server refused; "" when
// nothing well-known helps.
std::u16string FixLine(Cause cause, const platform::SerialOpenError& error,
                       const OpenFailureFacts& facts) {
  switch (cause) {
    case Cause::kPermission: {
      // A device of the group root is not meant for users: no advice then.
      if (facts.group.empty() || facts.group == "root") return u"";
      const std::u16string group = platform::DecodeUtf8(facts.group);
      // $USER stays literal, for the user's shell to expand. The new group takes effect only at
      // the next login, hence the last words.
      return u"设备属于组 " + group + u"，请执行 sudo usermod -aG " + group +
             u" $USER，然后重新登录";
    }
    case Cause::kBusy:
      // The errno alone proves the port busy; with no holders found, the line goes without names.
      if (facts.holders.empty()) return u"串口正被其他程序占用";
      return u"串口正被其他程序占用: " + HoldersText(facts.holders);
    case Cause::kMissing:
      return u"设备已不存在（已拔出？）";
    case Cause::kRefusedSetting: {
      const platform::SerialSettingRefusal& refusal = error.refusal;
      return u"服务器不接受" + SettingLabel(refusal.setting) + u" " +
             ValueText(refusal, refusal.asked) + u"，它回复 " +
             ValueText(refusal, refusal.answered);
    }
    case Cause::kNoTelnetAnswer:
      return u"服务器未按 RFC 2217 应答；raw TCP 端口请用 tcp://";
    case Cause::kOther:
      break;
  }
  return u"";
}

}  // namespace

OpenFailureFacts GatherOpenFailureFacts(const std::string& path,
                                        const platform::SerialOpenError& error) {
  OpenFailureFacts facts;
  const Cause cause = CauseOf(error);
  // Each lookup runs only for the cause that uses it. The other field stays empty, which FixLine
  // takes as unknown.
  if (cause == Cause::kPermission) facts.group = platform::DeviceGroupName(path);
  if (cause == Cause::kBusy) facts.holders = platform::ProcessesHoldingDevice(path);
  return facts;
}

std::u16string FormatOpenFailure(int portNumber, const std::string& path,
                                 const platform::SerialOpenError& error,
                                 const OpenFailureFacts& facts) {
  std::u16string text = u"打开串口失败";
  const std::string comName = "COM" + std::to_string(portNumber);
  // No path means no device was tried, so error has nothing to add: port 7 gives the headline and
  // a line for COM7.
  if (path.empty()) return text + u"\n" + platform::DecodeUtf8(comName) + u": 没有对应的设备";
  if (!error.Failed()) return text;
  text += u"\n" + platform::DecodeUtf8(platform::DescribeSerialOpenError(path, error));
  const std::u16string fix = FixLine(CauseOf(error), error, facts);
  // The newline is added only with advice, so the text never ends in an empty line.
  if (!fix.empty()) text += u"\n" + fix;
  return text;
}

}  // namespace app
