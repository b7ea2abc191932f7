#include "app/open_failure_text.h"

#include <cerrno>

#include "platform/codepage.h"

namespace app {

namespace {

using platform::SerialOpenStep;

enum class Cause { kOther, kPermission, kBusy, kMissing };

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
    default:
      return Cause::kOther;
  }
}

std::u16string HoldersText(const std::vector<platform::DeviceHolder>& holders) {
  std::string text;
  for (const platform::DeviceHolder& holder : holders) {
    if (!text.empty()) text += ", ";
    text += holder.name + " (PID " + std::to_string(holder.pid) + ")";
  }
  return platform::DecodeUtf8(text);
}

// The third line: what the user can do; "" when nothing well-known helps.
std::u16string FixLine(Cause cause, const OpenFailureFacts& facts) {
  switch (cause) {
    case Cause::kPermission: {
      // A device of the group root is not meant for users: no advice then.
      if (facts.group.empty() || facts.group == "root") return u"";
      const std::u16string group = platform::DecodeUtf8(facts.group);
      return u"设备属于组 " + group + u"，请执行 sudo usermod -aG " + group +
             u" $USER，然后重新登录";
    }
    case Cause::kBusy:
      if (facts.holders.empty()) return u"串口正被其他程序占用";
      return u"串口正被其他程序占用: " + HoldersText(facts.holders);
    case Cause::kMissing:
      return u"设备已不存在（已拔出？）";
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
  if (cause == Cause::kPermission) facts.group = platform::DeviceGroupName(path);
  if (cause == Cause::kBusy) facts.holders = platform::ProcessesHoldingDevice(path);
  return facts;
}

std::u16string FormatOpenFailure(int portNumber, const std::string& path,
                                 const platform::SerialOpenError& error,
                                 const OpenFailureFacts& facts) {
  std::u16string text = u"打开串口失败";
  const std::string comName = "COM" + std::to_string(portNumber);
  if (path.empty()) return text + u"\n" + platform::DecodeUtf8(comName) + u": 没有对应的设备";
  if (!error.Failed()) return text;
  text += u"\n" + platform::DecodeUtf8(platform::DescribeSerialOpenError(path, error));
  const std::u16string fix = FixLine(CauseOf(error), facts);
  if (!fix.empty()) text += u"\n" + fix;
  return text;
}

}  // namespace app
