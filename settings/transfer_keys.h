// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The XMODEM and YMODEM choices of the transfer window (block size, the
// check asked for when receiving, the retry count), kept in a section of our
// own. Every key falls back to its first value when missing or out of
// range, and the section is written only once a choice has left those.
#include <string_view>
#include <vector>

#include "settings/settings_file.h"

namespace settings {

struct TransferOptions {
  int longBlocks = 0;    // 1: XMODEM sends 1024-byte blocks (XMODEM-1K)
  int checksumOnly = 0;  // 1: receiving asks for the 8-bit checksum, never CRC
  int retries = 10;      // how often one block may fail before giving up

  bool operator==(const TransferOptions&) const = default;
};

inline constexpr std::u16string_view kTransferSection = u"FILE_TRANSFER";
inline constexpr int kMinRetries = 1;
inline constexpr int kMaxRetries = 99;

TransferOptions ReadTransferOptions(const ProfileReader& read);
// The writes that keep `options`: none while every choice is as at first,
// unless the file already holds the section (`stored`).
std::vector<ProfileWrite> TransferWrites(const TransferOptions& options, bool stored);
bool TransferStored(const ProfileReader& read);

}  // namespace settings
