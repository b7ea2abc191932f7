// SPDX-License-Identifier: GPL-3.0-or-later
#include "dgus/frame_builders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include "send/hex_text.h"

namespace {

using dgus::BuildClearCurveFrame;
using dgus::BuildDataFrame;
using dgus::BuildResult;
using dgus::BuildSwitchScreenFrame;
using dgus::BuildVersionFrame;
using dgus::kFrameBufferSize;

// The page's frame buffer and length, with room behind the buffer that no
// build may touch. The buffer starts filled with a pattern, so that a refused
// build can be seen to have written nothing.
class FrameBuilders : public ::testing::Test {
 protected:
  // The fill differs from the guard value, so the two regions can be told apart.
  static constexpr uint8_t kFill = 0x77;
  static constexpr uint8_t kGuard = 0xCC;
  static constexpr size_t kGuardSize = 64;

  // GoogleTest creates a new fixture object for each test, so the patterns are fresh per test but
  // not per table row. Rows of one test share the buffer and the length.
  FrameBuilders() {
    std::fill(m_bytes.begin(), m_bytes.begin() + kFrameBufferSize, kFill);
    std::fill(m_bytes.begin() + kFrameBufferSize, m_bytes.end(), kGuard);
  }

  // Only the real buffer is handed out, so the builders work with its true size and the guard
  // stays behind the span's end.
  dgus::FrameSpan Frame() { return dgus::FrameSpan(m_bytes.data(), kFrameBufferSize); }

  // The frame as the preview shows it, without the final space.
  std::string FrameHex() const {
    // The length starts at -1, so this reports a frame read before any build has set it.
    EXPECT_GE(m_nFrameLen, 0);
    std::string hex = send::FormatHexText(
        std::span<const uint8_t>(m_bytes.data(), static_cast<size_t>(m_nFrameLen)));
    // A frame of no bytes gives an empty text, which has no final space to remove.
    if (!hex.empty()) hex.pop_back();
    return hex;
  }
  bool GuardIntact() const {
    return std::all_of(m_bytes.begin() + kFrameBufferSize, m_bytes.end(),
                       [](uint8_t b) { return b == kGuard; });
  }
  // This can hold only while no build in the same test has succeeded, because nothing restores the
  // fill pattern between rows.
  bool BufferUntouched() const {
    return std::all_of(m_bytes.begin(), m_bytes.begin() + kFrameBufferSize,
                       [](uint8_t b) { return b == kFill; });
  }

  std::array<uint8_t, kFrameBufferSize + kGuardSize> m_bytes;
  // A build leaves either the frame's length or 0 here, so -1 shows that none has run yet.
  int m_nFrameLen = -1;
};

// One of the fixed-frame builders, the screen number bound.
using Builder = std::function<BuildResult(std::u16string_view header, dgus::FrameSpan, int&)>;

// `count` hex bytes typed as "AB AB AB ...".
std::u16string HexTextOfBytes(size_t count) {
  std::u16string text;
  // One byte is typed as three characters, so a text for 3000 bytes is 9000 units long; the spaces
  // do not count towards the frame.
  for (size_t i = 0; i < count; ++i) text += u"AB ";
  return text;
}

// A frame is header, length byte, command, address and payload, and the length byte counts only
// what follows it. "AB" gives 1 + 2 + 2 = 5; the four words of the mixed separator row give 1 + 2
// + 8 = 11, or 0B.
TEST_F(FrameBuilders, DataFrameFromItsFourTexts) {
  struct Case {
    const char* name;
    std::u16string_view header, command, address, content;
    bool decimal;
    std::string frame;
  };
  // Hex texts are read in pairs, and a digit without a partner becomes the high half of a byte: "5
  // A5" is 50 A5, and the address "100" is 10 00. A missing command or a short address shortens
  // the frame instead of being padded, and the length byte follows. Text content is encoded as
  // CP936, so each Chinese character takes two bytes.
  const Case cases[] = {
      {"text", u"5A A5", u"82", u"1000", u"AB", false, "5A A5 05 82 10 00 41 42"},
      {"decimal", u"5A A5", u"82", u"1000", u"100,200", true, "5A A5 07 82 10 00 00 64 00 C8"},
      {"header lower case", u"5aa5", u"82", u"1000", u"AB", false, "5A A5 05 82 10 00 41 42"},
      {"header with a lone digit", u"5 A5", u"82", u"1000", u"AB", false,
       "50 A5 05 82 10 00 41 42"},
      {"empty header", u"", u"82", u"1000", u"AB", false, "05 82 10 00 41 42"},
      {"command takes its first byte only", u"5A A5", u"8283", u"1000", u"AB", false,
       "5A A5 05 82 10 00 41 42"},
      {"command of one digit", u"5A A5", u"8", u"1000", u"AB", false, "5A A5 05 80 10 00 41 42"},
      {"command 0x82 is the pair 0 x", u"5A A5", u"0x82", u"1000", u"AB", false,
       "5A A5 05 00 10 00 41 42"},
      {"command without a hex digit", u"5A A5", u"x", u"1000", u"AB", false,
       "5A A5 04 10 00 41 42"},
      {"empty command", u"5A A5", u"", u"1000", u"AB", false, "5A A5 04 10 00 41 42"},
      {"address of three digits", u"5A A5", u"82", u"100", u"AB", false, "5A A5 05 82 10 00 41 42"},
      {"address with a space", u"5A A5", u"82", u"10 0", u"AB", false, "5A A5 05 82 10 00 41 42"},
      {"address of one digit", u"5A A5", u"82", u"1", u"AB", false, "5A A5 04 82 10 41 42"},
      {"content with CR LF", u"5A A5", u"82", u"1000", u"A\r\nB", false,
       "5A A5 07 82 10 00 41 0D 0A 42"},
      {"double-byte content", u"5A A5", u"82", u"1000", u"中文", false,
       "5A A5 07 82 10 00 D6 D0 CE C4"},
      {"decimal without digits", u"5A A5", u"82", u"1000", u"abc", true, "5A A5 03 82 10 00"},
      {"decimal with separators of every kind", u"5A A5", u"82", u"1000", u"1.5 -7\r\n65536", true,
       "5A A5 0B 82 10 00 00 01 00 05 00 07 00 00"},
      {"everything empty", u"", u"", u"", u"", false, "00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BuildResult built =
        BuildDataFrame(c.header, c.command, c.address, c.content, c.decimal, Frame(), m_nFrameLen);
    EXPECT_TRUE(built.written);
    // On success the returned length and the page's own length must agree, since the page uses the
    // latter to send.
    EXPECT_EQ(static_cast<int>(built.length), m_nFrameLen);
    EXPECT_EQ(FrameHex(), c.frame);
  }
  EXPECT_TRUE(GuardIntact());
}

// A payload too long for one length byte is still written in full and only the count wraps: 253 +
// 3 = 256 gives 00, and 297 + 3 = 300 (0x12C) gives 2C.
TEST_F(FrameBuilders, LengthByteHoldsTheCountModulo256) {
  struct Case {
    size_t contentBytes;  // with command 82 and address 1000: 3 more bytes
    uint8_t lengthByte;
  };
  const Case cases[] = {{252, 0xFF}, {253, 0x00}, {297, 0x2C}, {8000, (8000 + 3) % 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.contentBytes + 3 << " bytes after the length byte");
    const std::u16string content(c.contentBytes, u'A');
    BuildDataFrame(u"5A A5", u"82", u"1000", content, false, Frame(), m_nFrameLen);
    // Header 2, length byte 1, command and address 3, then the content. This must stop the test on
    // a mismatch because the length is used as an index below.
    ASSERT_EQ(m_nFrameLen, static_cast<int>(2 + 1 + 3 + c.contentBytes));
    EXPECT_EQ(m_bytes[2], c.lengthByte);
    EXPECT_EQ(m_bytes[m_nFrameLen - 1], 'A');
  }
}

// The 1025th number is dropped without refusing the frame. What remains is 1024 words, so the
// length byte is 2051 modulo 256, which is 3.
TEST_F(FrameBuilders, DecimalPayloadStopsAt1024Words) {
  std::u16string content;
  for (int n = 1; n <= 1025; ++n) content += u"7,";
  BuildDataFrame(u"5A A5", u"82", u"1000", content, true, Frame(), m_nFrameLen);
  EXPECT_EQ(m_nFrameLen, 2 + 1 + 3 + 2048);
  EXPECT_EQ(m_bytes[2], (3 + 2048) % 256);
}

// The screen number goes out as two bytes, high byte first, so 256 becomes 01 00. An empty header
// removes only its own bytes; the length byte stays the same because it never counts the header.
TEST_F(FrameBuilders, FixedFrames) {
  struct Case {
    const char* name;
    std::u16string_view header;
    Builder build;
    std::string frame;
  };
  // The screen is captured by value because the returned lambda outlives this call and its
  // parameter.
  const auto switchTo = [](int screen) {
    return [screen](std::u16string_view header, dgus::FrameSpan frame, int& len) {
      return BuildSwitchScreenFrame(header, screen, frame, len);
    };
  };
  const Case cases[] = {
      {"switch to 1", u"5A A5", switchTo(1), "5A A5 04 80 03 00 01"},
      {"switch to 255", u"5A A5", switchTo(255), "5A A5 04 80 03 00 FF"},
      {"switch to 0", u"5A A5", switchTo(0), "5A A5 04 80 03 00 00"},
      {"switch to 256 (beyond the page's list)", u"5A A5", switchTo(256), "5A A5 04 80 03 01 00"},
      {"switch, empty header", u"", switchTo(3), "04 80 03 00 03"},
      {"clear curve", u"5A A5", BuildClearCurveFrame, "5A A5 03 80 EB 55"},
      {"clear curve, empty header", u"", BuildClearCurveFrame, "03 80 EB 55"},
      {"version", u"5A A5", BuildVersionFrame, "5A A5 03 81 00 01"},
      {"version, empty header", u"", BuildVersionFrame, "03 81 00 01"},
      {"version, header with separators", u"5a-a5-", BuildVersionFrame, "5A A5 03 81 00 01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BuildResult built = c.build(c.header, Frame(), m_nFrameLen);
    EXPECT_TRUE(built.written);
    EXPECT_EQ(FrameHex(), c.frame);
  }
}

// `count` numbers typed as "9,9,9,...": 2 * count bytes of words.
std::u16string DecimalListOf(size_t count) {
  std::u16string text;
  for (size_t i = 0; i < count; ++i) text += u"9,";
  return text;
}

// A content at its limit of 8092 UTF-16 units takes twice as many bytes in
// CP936, and the header and address have no limit: such frames are refused
// whole, nothing of them is written, and the length becomes 0.
TEST_F(FrameBuilders, DataFrameBeyondTheBufferIsRefusedWhole) {
  struct Case {
    const char* name;
    size_t headerBytes, addressBytes;
    std::u16string content;
    bool decimal;
    size_t length;  // header, length byte, command 82, address, payload
  };
  // Each sum includes the length byte and the command byte. In the one-over row 50 + 1 + 1 + 49 +
  // 8092 is 8193, a single byte more than fits; the last row reaches 8202 by its words, not by the
  // 1200 characters typed for them.
  const Case cases[] = {
      {"8092 double-byte characters with long header and address", 3000, 3000,
       std::u16string(8092, u'中'), false, 3000 + 1 + 1 + 3000 + 2 * 8092},
      {"8092 double-byte characters alone", 0, 0, std::u16string(8092, u'中'), false,
       1 + 1 + 2 * 8092},
      {"one byte over", 50, 49, std::u16string(8092, u'A'), false, 8193},
      {"header alone", 20000, 0, u"", false, 20002},
      {"decimal words behind a long header", 7000, 0, DecimalListOf(600), true,
       7000 + 1 + 1 + 1200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BuildResult built =
        BuildDataFrame(HexTextOfBytes(c.headerBytes), u"82", HexTextOfBytes(c.addressBytes),
                       c.content, c.decimal, Frame(), m_nFrameLen);
    EXPECT_FALSE(built.written);
    // A refused build still reports the size the frame would have had.
    EXPECT_EQ(built.length, c.length);
    EXPECT_EQ(m_nFrameLen, 0);
    // The fill pattern from the constructor lasts through the whole table because every row here
    // is refused. A row that fits would break this check for the rows after it.
    EXPECT_TRUE(BufferUntouched());
    EXPECT_TRUE(GuardIntact());
  }
}

// This is the accepting side of the limit: one address byte less than the one-over row above.
TEST_F(FrameBuilders, DataFrameOfExactlyTheBufferIsWritten) {
  // 50 + 1 + 1 + 48 + 8092 = 8192 bytes.
  const BuildResult built = BuildDataFrame(HexTextOfBytes(50), u"82", HexTextOfBytes(48),
                                           std::u16string(8092, u'A'), false, Frame(), m_nFrameLen);
  EXPECT_TRUE(built.written);
  ASSERT_EQ(m_nFrameLen, static_cast<int>(kFrameBufferSize));
  // The length byte comes right after the 50 header bytes and holds 8141 modulo 256, which is 205.
  EXPECT_EQ(m_bytes[50], (1 + 48 + 8092) % 256);
  EXPECT_EQ(m_bytes[51], 0x82);
  EXPECT_EQ(m_bytes[kFrameBufferSize - 1], 'A');
  EXPECT_TRUE(GuardIntact());
}

// Behind the header a switch frame has five bytes (length, two command bytes, two screen bytes),
// the other two have four. The longest headers that fit are therefore 8192 - 5 = 8187 and 8192 - 4
// = 8188 bytes.
TEST_F(FrameBuilders, FixedFrameBehindAHeaderTooLongIsRefused) {
  struct Case {
    const char* name;
    size_t headerBytes;
    Builder build;
    bool written;
  };
  const auto switchTo255 = [](std::u16string_view header, dgus::FrameSpan frame, int& len) {
    return BuildSwitchScreenFrame(header, 255, frame, len);
  };
  const Case cases[] = {
      {"switch, fits exactly", 8187, switchTo255, true},
      {"switch, one over", 8188, switchTo255, false},
      {"clear curve, fits exactly", 8188, BuildClearCurveFrame, true},
      {"clear curve, one over", 8189, BuildClearCurveFrame, false},
      {"version, fits exactly", 8188, BuildVersionFrame, true},
      {"version, one over", 8189, BuildVersionFrame, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BuildResult built = c.build(HexTextOfBytes(c.headerBytes), Frame(), m_nFrameLen);
    EXPECT_EQ(built.written, c.written);
    // Rows are chosen to fill the buffer exactly or exceed it by one, so only two lengths can
    // occur. A new row with another header size needs its own expected length.
    EXPECT_EQ(built.length, c.written ? kFrameBufferSize : kFrameBufferSize + 1);
    EXPECT_EQ(m_nFrameLen, c.written ? static_cast<int>(kFrameBufferSize) : 0);
    EXPECT_TRUE(GuardIntact());
  }
}

// The page sends m_frame up to m_nFrameLen: after a refusal the frame built
// before must not remain sendable.
TEST_F(FrameBuilders, RefusalAfterAFrameLeavesNoFrame) {
  // A valid frame comes first so that the length is 6, not its initial -1, when the refusal has to
  // clear it.
  BuildVersionFrame(u"5A A5", Frame(), m_nFrameLen);
  ASSERT_EQ(m_nFrameLen, 6);
  // With the other texts empty, the content alone makes 16184 bytes plus the length byte, well
  // beyond the buffer.
  BuildDataFrame(u"", u"", u"", std::u16string(8092, u'中'), false, Frame(), m_nFrameLen);
  EXPECT_EQ(m_nFrameLen, 0);
}

}  // namespace
