// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/device_simulator/dgus_device.h"

#include <cstdio>

namespace devsim {

namespace {

// Turns the raw byte stream into frames and plays the screen's registers and variables. Receive
// gathers bytes in m_pending, cuts out complete frames and passes each body to HandleFrame, which
// picks a handler by the command byte. The handlers check the whole request before they touch the
// memory, so a refused write changes nothing. Only reads produce bytes to send; writes and refused
// frames just leave a note.
constexpr unsigned char kHeader0 = 0x5A, kHeader1 = 0xA5;
constexpr std::uint8_t kWriteRegisters = 0x80, kReadRegisters = 0x81;
constexpr std::uint8_t kWriteVariables = 0x82, kReadVariables = 0x83;
// One word for each 16-bit address, so Variable() can index with any address without a check.
constexpr size_t kVariableWords = 0x10000;
constexpr size_t kMaxLength = 0xFF;  // what the length byte can count

// Plain char may be signed, and then 0xA5 would read as a negative number and never equal
// kHeader1; the cast gives 0 to 255.
std::uint8_t Byte(const std::string& bytes, size_t at) {
  return static_cast<std::uint8_t>(bytes[at]);
}

std::string Hex(std::string_view bytes) {
  std::string text;
  // Room for exactly a space, two digits and the closing NUL.
  char digits[4];
  for (const char b : bytes) {
    std::snprintf(digits, sizeof digits, "%s%02X", text.empty() ? "" : " ",
                  static_cast<unsigned char>(b));
    text += digits;
  }
  return text;
}

std::string Hex16(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

std::string Hex8(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

// Header, length byte and `body` (command and data).
std::string Frame(const std::string& body) {
  // The size must fit in one byte, which is why the read handlers check against kMaxLength before
  // they build an answer.
  return std::string{static_cast<char>(kHeader0), static_cast<char>(kHeader1),
                     static_cast<char>(body.size())} +
         body;
}

}  // namespace

// Register 0 is set only here, since WriteRegisters refuses any write that starts at 0.
DgusDevice::DgusDevice() : m_variables(kVariableWords, 0) {
  m_registers[0] = kDgusVersion;
}

DeviceOutput DgusDevice::Receive(std::string_view bytes, int64_t nowMs) {
  DeviceOutput out;
  // Tested before the new bytes are added, or a late frame would be glued to the stale start. A
  // gap of exactly 100 ms still continues the frame.
  if (!m_pending.empty() && nowMs - m_lastByteMs > kDgusFrameGapMs) {
    out.notes.push_back("dropped an unfinished frame: " + Hex(m_pending));
    m_pending.clear();
  }
  m_lastByteMs = nowMs;
  m_pending.append(bytes);

  // One read may hold several frames or just part of one, so this runs until what remains is too
  // short.
  for (;;) {
    // Whatever stands before a header is no frame.
    size_t start = 0;
    // A 5A at the very end is kept, because its A5 may come with the next read: from 00 5A only
    // the 00 is dropped.
    while (start < m_pending.size() &&
           !(Byte(m_pending, start) == kHeader0 &&
             (start + 1 == m_pending.size() || Byte(m_pending, start + 1) == kHeader1))) {
      ++start;
    }
    if (start > 0) {
      out.notes.push_back("ignored bytes outside a frame: " + Hex(m_pending.substr(0, start)));
      m_pending.erase(0, start);
    }
    if (m_pending.size() < 3) break;
    const size_t length = Byte(m_pending, 2);
    if (length == 0) {  // no command: not a frame
      out.notes.push_back("ignored a frame of length 0");
      m_pending.erase(0, 3);
      continue;
    }
    // The incomplete frame stays in m_pending for the next call, or until the gap check drops it.
    if (m_pending.size() < 3 + length) break;
    const std::string body = m_pending.substr(3, length);
    m_pending.erase(0, 3 + length);
    HandleFrame(body, out);
  }
  return out;
}

void DgusDevice::HandleFrame(const std::string& body, DeviceOutput& out) {
  // Receive skips frames of length 0, so the command byte is there.
  switch (Byte(body, 0)) {
    case kWriteRegisters:
      WriteRegisters(body, out);
      return;
    case kReadRegisters:
      ReadRegisters(body, out);
      return;
    case kWriteVariables:
      WriteVariables(body, out);
      return;
    case kReadVariables:
      ReadVariables(body, out);
      return;
    default:
      out.notes.push_back("ignored command " + Hex8(Byte(body, 0)) + ": " + Hex(body));
  }
}

void DgusDevice::WriteRegisters(const std::string& body, DeviceOutput& out) {
  if (body.size() < 3) {
    out.notes.push_back("ignored a register write without data: " + Hex(body));
    return;
  }
  const size_t first = Byte(body, 1);
  const size_t count = body.size() - 2;
  // A write that runs past the end is refused whole: from FF, one byte fits and two do not.
  if (first == 0 || first + count > m_registers.size()) {
    out.notes.push_back("ignored a register write outside the writable registers: " + Hex(body));
    return;
  }
  for (size_t i = 0; i < count; ++i) m_registers[first + i] = Byte(body, 2 + i);
  // True when the write touches either page register: one byte at 04 is enough, one byte at 02 is
  // not.
  const bool pageWritten = first <= kPageLow && first + count > kPageHigh;
  out.notes.push_back("registers from " + Hex8(static_cast<unsigned>(first)) +
                      " written: " + Hex(body.substr(2)) +
                      (pageWritten ? ", now on page " + std::to_string(Page()) : ""));
}

void DgusDevice::ReadRegisters(const std::string& body, DeviceOutput& out) {
  if (body.size() != 3) {
    out.notes.push_back("ignored a malformed register read: " + Hex(body));
    return;
  }
  const size_t first = Byte(body, 1);
  const size_t count = Byte(body, 2);
  // The answer repeats three request bytes before the data, so at most 252 registers fit in one
  // frame.
  if (count == 0 || first + count > m_registers.size() || 3 + count > kMaxLength) {
    out.notes.push_back("ignored a register read outside the registers: " + Hex(body));
    return;
  }
  // The answer opens with the request itself: command, first register and count.
  std::string answer = body;
  for (size_t i = 0; i < count; ++i) answer += static_cast<char>(m_registers[first + i]);
  out.bytes += Frame(answer);
  out.notes.push_back("register read from " + Hex8(static_cast<unsigned>(first)) +
                      " answered: " + Hex(Frame(answer)));
}

void DgusDevice::WriteVariables(const std::string& body, DeviceOutput& out) {
  // Command and address take three bytes and each word two, so a valid body has an odd size of at
  // least 5.
  if (body.size() < 5 || body.size() % 2 == 0) {
    out.notes.push_back("ignored a variable write without whole words: " + Hex(body));
    return;
  }
  const size_t words = (body.size() - 3) / 2;
  const size_t address = Byte(body, 1) << 8 | Byte(body, 2);
  if (address + words > kVariableWords) {
    out.notes.push_back("ignored a variable write past the last address: " + Hex(body));
    return;
  }
  for (size_t i = 0; i < words; ++i) {
    // Words arrive high byte first: 12 34 is stored as 0x1234.
    m_variables[address + i] =
        static_cast<std::uint16_t>(Byte(body, 3 + 2 * i) << 8 | Byte(body, 4 + 2 * i));
  }
  out.notes.push_back("variables from " + Hex16(static_cast<unsigned>(address)) +
                      " written: " + Hex(body.substr(3)));
}

void DgusDevice::ReadVariables(const std::string& body, DeviceOutput& out) {
  if (body.size() != 4) {
    out.notes.push_back("ignored a malformed variable read: " + Hex(body));
    return;
  }
  const size_t address = Byte(body, 1) << 8 | Byte(body, 2);
  const size_t words = Byte(body, 3);
  // Four request bytes and two per word must fit in 255, so 125 words (254 bytes) pass and 126 do
  // not.
  if (words == 0 || address + words > kVariableWords || 4 + 2 * words > kMaxLength) {
    out.notes.push_back("ignored a variable read outside the variables: " + Hex(body));
    return;
  }
  std::string answer = body;
  for (size_t i = 0; i < words; ++i) {
    // High byte first again, so a read returns the bytes in the order they were written.
    answer += static_cast<char>(m_variables[address + i] >> 8);
    answer += static_cast<char>(m_variables[address + i] & 0xFF);
  }
  out.bytes += Frame(answer);
  out.notes.push_back("variable read from " + Hex16(static_cast<unsigned>(address)) +
                      " answered: " + Hex(Frame(answer)));
}

}  // namespace devsim
