// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A 65536-byte ring of bytes. Its capacity is exactly 2^16, so the 16-bit
// positions wrap from 65535 to 0 by themselves and need no modulo; a full
// ring has count 65536 and equal positions. Not locked: its owner guards it.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

struct ByteRing {
  static constexpr int32_t kCapacity = 65536;

  uint16_t writePos = 0;  // where the next byte goes
  uint16_t readPos = 0;   // the next byte to take
  int32_t count = 0;      // bytes held, 0 … 65536
  int32_t capacity = kCapacity;
  uint8_t data[kCapacity];

  // Stores b; false (b dropped) when the ring is full.
  bool Push(uint8_t b) {
    if (count >= capacity) return false;
    data[writePos++] = b;
    ++count;
    return true;
  }

  // Takes the oldest byte into b; false when the ring is empty.
  bool Pop(uint8_t& b) {
    if (count <= 0) return false;
    b = data[readPos++];
    --count;
    return true;
  }

  // Stores as many of the `size` bytes as there is room for, in order;
  // returns how many (the rest is dropped, as Push drops it).
  int32_t PushSome(const uint8_t* bytes, int32_t size) {
    const int32_t n = std::clamp(capacity - count, 0, std::max(size, 0));
    if (n == 0) return 0;  // `bytes` may be null for an empty block
    const int32_t first = std::min<int32_t>(n, kCapacity - writePos);
    std::memcpy(data + writePos, bytes, static_cast<size_t>(first));
    std::memcpy(data, bytes + first, static_cast<size_t>(n - first));
    writePos = static_cast<uint16_t>(writePos + n);
    count += n;
    return n;
  }

  // Takes every byte held, oldest first, onto the end of `out`; returns how
  // many.
  int32_t PopAll(std::string& out) {
    const int32_t n = count;
    const int32_t first = std::min<int32_t>(n, kCapacity - readPos);
    out.append(reinterpret_cast<const char*>(data + readPos), static_cast<size_t>(first));
    out.append(reinterpret_cast<const char*>(data), static_cast<size_t>(n - first));
    readPos = static_cast<uint16_t>(readPos + n);
    count = 0;
    return n;
  }

  void Reset() {
    writePos = 0;
    readPos = 0;
    count = 0;
    capacity = kCapacity;
  }
};
