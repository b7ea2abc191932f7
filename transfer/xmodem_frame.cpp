// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/xmodem_frame.h"

namespace transfer::xmodem {

uint16_t Crc16(std::string_view data) {
  uint16_t crc = 0;
  for (char c : data) {
    // Each byte enters at the top eight bits and leaves high bit first; the polynomial is XORed in
    // whenever a 1 is shifted out. The single byte 0x01 starts as 0x0100, is 0x8000 after seven
    // shifts and ends as 0x1021.
    crc ^= static_cast<uint16_t>(static_cast<uint8_t>(c) << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x8000) != 0 ? static_cast<uint16_t>((crc << 1) ^ 0x1021)
                                : static_cast<uint16_t>(crc << 1);
    }
  }
  return crc;
}

uint8_t Checksum(std::string_view data) {
  uint8_t sum = 0;
  for (char c : data) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
  return sum;
}

std::string Frame(uint8_t number, std::string_view data, Check check) {
  std::string frame;
  frame.reserve(FrameSize(data.size(), check));
  // The receiver takes the block's length from this byte; any size but 1024 goes out as SOH.
  frame += data.size() == kLongBlock ? kStx : kSoh;
  frame += static_cast<char>(number);
  frame += static_cast<char>(0xFF - number);
  frame += data;
  if (check == Check::kCrc16) {
    const uint16_t crc = Crc16(data);
    frame += static_cast<char>(crc >> 8);
    frame += static_cast<char>(crc & 0xFF);
  } else {
    frame += static_cast<char>(Checksum(data));
  }
  return frame;
}

bool FrameIntact(std::string_view frame, Check check) {
  // A shorter frame would make the data length below wrap round.
  if (frame.size() < 3 + CheckSize(check)) return false;
  const auto number = static_cast<uint8_t>(frame[1]);
  const auto complement = static_cast<uint8_t>(frame[2]);
  if (static_cast<uint8_t>(number + complement) != 0xFF) return false;
  const std::string_view data = frame.substr(3, frame.size() - 3 - CheckSize(check));
  const std::string_view tail = frame.substr(frame.size() - CheckSize(check));
  if (check == Check::kCrc16) {
    const uint16_t crc = Crc16(data);
    // High byte first, as Frame writes it; where char is signed, bytes from 0x80 up would compare
    // as negative without the casts.
    return static_cast<uint8_t>(tail[0]) == (crc >> 8) &&
           static_cast<uint8_t>(tail[1]) == (crc & 0xFF);
  }
  return static_cast<uint8_t>(tail[0]) == Checksum(data);
}

std::string Goodbye() {
  // XmodemReceiver skips trailing backspaces before it looks for the two CANs.
  return std::string(8, kCan) + std::string(8, '\b');
}

}  // namespace transfer::xmodem
