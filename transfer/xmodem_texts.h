// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts XMODEM and YMODEM sessions end with, in the program's language.
#include <cstdint>
#include <string>
#include <string_view>

namespace transfer::xmodem {

std::string DoneText();           // 传输完成
std::string CancelledText();      // 传输已取消
std::string PeerCancelledText();  // 对方取消了传输
std::string NotOverwrittenText(std::string_view name);
std::string PeerSilentText(std::string_view waitingFor);  // 对方无应答：<what>
std::string TooManyRetriesText(int retries, std::string_view what);
std::string OutOfSequenceText(uint64_t expected, unsigned got);
std::string ReadFailedText(std::string_view reason);
std::string WriteFailedText(std::string_view reason);
std::string CreateFailedText(std::string_view name, std::string_view reason);
std::string ShortFileText(std::string_view name, uint64_t got, uint64_t expected);
std::string NameTooLongText(std::string_view name);
std::string NoFilesText();

// What a session waits on, as the texts above name it.
std::string BlockText(uint64_t index);  // 第 N 块
std::string HeaderText();               // 文件头（第 0 块）
std::string BatchEndText();             // 批量结束块
std::string EotText();                  // 文件结束标志（EOT）
std::string ReceiverStartText();        // 接收方未开始接收
std::string SenderStartText();          // 发送方未开始发送

}  // namespace transfer::xmodem
