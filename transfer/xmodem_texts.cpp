// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/xmodem_texts.h"

namespace transfer::xmodem {

std::string DoneText() {
  return "传输完成";
}
std::string CancelledText() {
  return "传输已取消";
}
std::string PeerCancelledText() {
  return "对方取消了传输";
}

std::string NotOverwrittenText(std::string_view name) {
  return "传输已取消：未覆盖已有文件 " + std::string(name);
}

// The sender passes another text from this file as `waitingFor`: ReceiverStartText() before the
// first request, a unit's name later, so block 3 gives "对方无应答：第 3 块".
std::string PeerSilentText(std::string_view waitingFor) {
  return "对方无应答：" + std::string(waitingFor);
}

// `retries` is the limit allowed, not the errors counted: with 10, the sender ends on the eleventh
// error in a row for one unit.
std::string TooManyRetriesText(int retries, std::string_view what) {
  return "重试次数超过 " + std::to_string(retries) + " 次：" + std::string(what);
}

// `expected` is a full index but `got` is printed bare, since XMODEM numbers blocks modulo 256:
// block 257 travels as 1.
std::string OutOfSequenceText(uint64_t expected, unsigned got) {
  return "块序号错乱：应为" + BlockText(expected) + "，收到的块序号为 " + std::to_string(got);
}

std::string ReadFailedText(std::string_view reason) {
  return "读取文件失败：" + std::string(reason);
}

std::string WriteFailedText(std::string_view reason) {
  return "写入文件失败：" + std::string(reason);
}

std::string CreateFailedText(std::string_view name, std::string_view reason) {
  return "无法创建文件 " + std::string(name) + "：" + std::string(reason);
}

std::string ShortFileText(std::string_view name, uint64_t got, uint64_t expected) {
  return "文件不完整：" + std::string(name) + " 收到 " + std::to_string(got) + " 字节，应为 " +
         std::to_string(expected) + " 字节";
}

// The sender's limit covers name, NUL, size and time together: a 1020-byte name with size 12345
// makes 1026 bytes, over 1024.
std::string NameTooLongText(std::string_view name) {
  return "文件名太长，无法放入 YMODEM 文件头：" + std::string(name);
}

std::string NoFilesText() {
  return "没有要发送的文件";
}

// Takes the unwrapped index, so long files keep distinct block names.
std::string BlockText(uint64_t index) {
  return "第 " + std::to_string(index) + " 块";
}
std::string HeaderText() {
  return "文件头（第 0 块）";
}
std::string BatchEndText() {
  return "批量结束块";
}
std::string EotText() {
  return "文件结束标志（EOT）";
}
std::string ReceiverStartText() {
  return "接收方未开始接收";
}
std::string SenderStartText() {
  return "发送方未开始发送";
}

}  // namespace transfer::xmodem
