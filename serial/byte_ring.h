#pragma once
// A 65536-byte ring of bytes. Its capacity is exactly 2^16, so the 16-bit
// positions wrap from 65535 to 0 by themselves and need no modulo; a full
// ring has count 65536 and equal positions. Not locked: its owner guards it.
#include <cstdint>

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

  void Reset() {
    writePos = 0;
    readPos = 0;
    count = 0;
    capacity = kCapacity;
  }
};
