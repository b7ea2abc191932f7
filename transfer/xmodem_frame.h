// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bytes XMODEM and YMODEM share: the control characters, a block as it
// goes on the line (header, number and its complement, data, CRC-16 or
// checksum) and the goodbye either side sends when it gives up.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace transfer::xmodem {

inline constexpr char kSoh = 0x01;  // a block of 128 bytes follows
inline constexpr char kStx = 0x02;  // a block of 1024 bytes follows
inline constexpr char kEot = 0x04;  // the file ended
inline constexpr char kAck = 0x06;
inline constexpr char kNak = 0x15;  // the block again; as the first request: checksums
inline constexpr char kCan = 0x18;  // two in a row end the transfer
inline constexpr char kSub = 0x1A;  // pads the last block of a file
inline constexpr char kCrcRequest = 'C';

inline constexpr size_t kShortBlock = 128;
inline constexpr size_t kLongBlock = 1024;

enum class Check { kChecksum, kCrc16 };

// CRC-16 with polynomial 0x1021 and initial value 0 (the XMODEM CRC).
uint16_t Crc16(std::string_view data);
// The sum of the bytes modulo 256.
uint8_t Checksum(std::string_view data);

inline size_t CheckSize(Check check) {
  return check == Check::kCrc16 ? 2 : 1;
}
// A whole block on the line for a data part of 128 or 1024 bytes.
inline size_t FrameSize(size_t dataSize, Check check) {
  return 3 + dataSize + CheckSize(check);
}

// Header, number, complement, `data` (already 128 or 1024 bytes) and check.
std::string Frame(uint8_t number, std::string_view data, Check check);

// Whether `frame` (FrameSize bytes, starting with SOH or STX) is intact:
// the complement matches the number and the check the data.
bool FrameIntact(std::string_view frame, Check check);

// What either side sends to give up: CAN eight times, which any receiver
// or sender takes as two in a row even when some are lost, then as many
// backspaces, which erase them again if a shell on the device read them.
std::string Goodbye();

}  // namespace transfer::xmodem
