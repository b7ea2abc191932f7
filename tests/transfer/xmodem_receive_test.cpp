// SPDX-License-Identifier: GPL-3.0-or-later
// The XMODEM and YMODEM receiver against a scripted sender: its requests,
// blocks that are bad, repeated or out of order, the EOTs, where a file
// ends, a sender that goes silent or cancels, and a sink that refuses.
#include "transfer/xmodem_receive.h"

#include <gtest/gtest.h>

#include "tests/transfer/memory_files.h"
#include "transfer/xmodem_frame.h"

namespace {

using namespace std::chrono_literals;
using transfer::FileSink;
using transfer::Outcome;
using transfer::Session;
using transfer::XmodemReceiveOptions;
using transfer::XmodemReceiver;
using transfer_test::MemorySink;
namespace xm = transfer::xmodem;

// Strings of one byte, so that answers can be joined with + and compared directly with a step's
// output.
const std::string kAck(1, xm::kAck);
const std::string kNak(1, xm::kNak);
const std::string kCrc(1, xm::kCrcRequest);
const std::string kCan(1, xm::kCan);
const std::string kEot(1, xm::kEot);

// A block of `data` padded to `size` with `pad`.
std::string Block(uint8_t number, std::string data, size_t size = xm::kShortBlock,
                  xm::Check check = xm::Check::kCrc16, char pad = xm::kSub) {
  // Fills short data up to the block size. Data longer than `size` would be cut without notice, so
  // callers must pass a size that fits.
  data.resize(size, pad);
  return xm::Frame(number, data, check);
}

// A YMODEM header is block 0: the file name, a NUL, then the size as decimal text. The padding is
// zeros rather than 0x1A, so empty `fields` give an empty name, which ends the batch.
std::string Header(const std::string& fields) {
  return Block(0, fields, 128, xm::Check::kCrc16, 0);
}

// XMODEM sends no file name, so the receiver must be given one.
XmodemReceiveOptions Xmodem() {
  XmodemReceiveOptions options;
  options.fileName = "got.bin";
  return options;
}

XmodemReceiveOptions Ymodem() {
  XmodemReceiveOptions options;
  options.batch = true;
  return options;
}

TEST(XmodemReceiveTest, AsksForCrcAFewTimesThenFallsBackToChecksums) {
  struct Case {
    int crcRequests;
    std::string requests;  // at the start, then after each timeout
  };
  const std::vector<Case> cases = {
      {3, kCrc + kCrc + kCrc + kNak + kNak},
      {1, kCrc + kNak + kNak},
      {0, kNak + kNak + kNak},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.crcRequests);
    XmodemReceiveOptions options = Xmodem();
    options.crcRequests = c.crcRequests;
    options.requestInterval = 3s;
    MemorySink sink;
    XmodemReceiver receiver(sink, options);
    Session::Step step = receiver.Start();
    EXPECT_EQ(step.wait, 3s);
    std::string requests = step.out;
    while (requests.size() < c.requests.size()) requests += receiver.OnTimeout().out;
    // With one CRC request, Start sends 'C' and both timeouts send NAK. With none, even the first
    // request is a NAK.
    EXPECT_EQ(requests, c.requests);
    // The check asked for last is what the next block is read with.
    const xm::Check check = requests.back() == xm::kNak ? xm::Check::kChecksum : xm::Check::kCrc16;
    EXPECT_EQ(receiver.OnInput(Block(1, "abc", 128, check)).out, kAck);
  }
}

TEST(XmodemReceiveTest, ASenderThatNeverBeginsIsGivenUpAfterTheStartRequests) {
  XmodemReceiveOptions options = Xmodem();
  // Start makes the first request and four timeouts repeat it. The fifth timeout finds the five
  // requests used up and ends the transfer.
  options.startRequests = 5;
  MemorySink sink;
  XmodemReceiver receiver(sink, options);
  receiver.Start();
  int timeouts = 0;
  Session::Step step;
  while (!step.finished && timeouts < 100) {
    step = receiver.OnTimeout();
    ++timeouts;
  }
  EXPECT_EQ(timeouts, 5);
  EXPECT_EQ(receiver.Result(), Outcome::kPeerSilent);
  EXPECT_EQ(receiver.ResultText(), "对方无应答：发送方未开始发送");
  EXPECT_EQ(step.out, xm::Goodbye());
  // The file was begun before any block came, so giving up must still end it, and as not whole.
  EXPECT_EQ(sink.files["got.bin"].endedWhole, std::optional<bool>(false));
}

TEST(XmodemReceiveTest, TheFirstEotIsNakedTheSecondAckedAndTrailingPaddingStripped) {
  MemorySink sink;
  XmodemReceiver receiver(sink, Xmodem());
  receiver.Start();
  EXPECT_EQ(receiver.OnInput(Block(1, std::string(128, 'a'))).out, kAck);
  // XMODEM has no size: the 0x1A at the end of the last block are padding.
  EXPECT_EQ(receiver.OnInput(Block(2, "tail\x1A\x1A", 1024)).out, kAck);
  // A single EOT byte could be noise on the line, so the first is refused and the sender has to
  // repeat it before the file is closed.
  EXPECT_EQ(receiver.OnInput(kEot).out, kNak);
  EXPECT_TRUE(sink.files["got.bin"].data.size() == 128U);  // the last block is held until the end
  const Session::Step end = receiver.OnInput(kEot);
  EXPECT_EQ(end.out, kAck);
  EXPECT_TRUE(end.finished);
  EXPECT_EQ(receiver.Result(), Outcome::kDone);
  // The held second block is written now without its padding: 128 bytes of 'a' and the four of
  // "tail".
  EXPECT_EQ(sink.files["got.bin"].data, std::string(128, 'a') + "tail");
  EXPECT_EQ(sink.files["got.bin"].endedWhole, std::optional<bool>(true));
}

TEST(XmodemReceiveTest, PaddingInsideTheFileIsKept) {
  MemorySink sink;
  XmodemReceiver receiver(sink, Xmodem());
  receiver.Start();
  // A block made up of nothing but padding bytes. Once block 2 follows, it can't be the end of the
  // file, so it is written unchanged and the result is 129 bytes long.
  const std::string full(128, xm::kSub);
  receiver.OnInput(Block(1, full));
  receiver.OnInput(Block(2, "x"));
  receiver.OnInput(kEot);
  receiver.OnInput(kEot);
  EXPECT_EQ(sink.files["got.bin"].data, full + "x");
}

TEST(XmodemReceiveTest, BadRepeatedAndStrayBlocks) {
  const std::string good1 = Block(1, "one");
  std::string badCrc = Block(2, "two");
  // Bytes 0 to 2 are the head of the block, so this damages its data and the CRC no longer
  // matches.
  badCrc[10] ^= 0x20;
  std::string badComplement = Block(2, "two");
  // Byte 2 must be the complement of the block number, 0xFD for block 2. The CRC covers the data
  // alone and still matches, so only the check of the head can catch this.
  badComplement[2] = 0;
  struct Case {
    const char* name;
    std::string input;  // after block 1 was acknowledged
    std::string answer;
    // After a bad block the rest of it may still be coming. A NAK sent at once would make those
    // bytes look like the start of the repeat.
    bool settles;  // waits for the line to be quiet, then NAKs
    bool finished;
    bool tookBlock2 = false;
  };
  const std::vector<Case> cases = {
      {"a bad CRC", badCrc, "", true, false},
      {"a bad complement", badComplement, "", true, false},
      {"a repeat of block 1", good1, kAck, false, false},
      {"block 3 after block 1", Block(3, "three"), xm::Goodbye(), false, true},
      {"half a block", Block(2, "two").substr(0, 60), "", false, false},
      {"garbage, then block 2", "\r\nnoise" + Block(2, "two"), kAck, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySink sink;
    XmodemReceiveOptions options = Xmodem();
    options.settleTime = 700ms;
    XmodemReceiver receiver(sink, options);
    receiver.Start();
    ASSERT_EQ(receiver.OnInput(good1).out, kAck);
    const Session::Step step = receiver.OnInput(c.input);
    EXPECT_EQ(step.out, c.answer);
    EXPECT_EQ(step.finished, c.finished);
    if (c.settles) {
      EXPECT_EQ(step.wait, 700ms);
      // Bytes that come while the line settles are dropped without an answer. The NAK goes out at
      // the timeout, and the whole incident counts as one error.
      EXPECT_EQ(receiver.OnInput("rest of the block").out, "");
      EXPECT_EQ(receiver.OnTimeout().out, kNak);
      EXPECT_EQ(receiver.CurrentProgress().errors, 1);
    }
    if (c.finished) {
      // A block number that skips ahead can't be put right by a retry, because block 2 would be
      // lost. It ends the transfer at once, with the same outcome as too many errors.
      EXPECT_EQ(receiver.Result(), Outcome::kTooManyErrors);
      EXPECT_EQ(receiver.ResultText(), "块序号错乱：应为第 2 块，收到的块序号为 3");
      EXPECT_EQ(sink.files["got.bin"].endedWhole, std::optional<bool>(false));
      continue;
    }
    // Whatever happened, block 2 now goes in, once, after block 1.
    if (!c.tookBlock2) {
      // Only the half block gets here. Its 60 bytes are still pending, and the timeout must drop
      // them, or the full block 2 below would be read as their continuation.
      if (step.out.empty() && !c.settles) {
        EXPECT_EQ(receiver.OnTimeout().out, kNak);
      }
      EXPECT_EQ(receiver.OnInput(Block(2, "two")).out, kAck);
    }
    receiver.OnInput(kEot);
    receiver.OnInput(kEot);
    // Block 1 keeps its padding up to 128 bytes because it is not the last block; only "two" is
    // stripped. A repeat that was written twice would show up here as extra bytes.
    std::string expected = "one";
    expected.resize(128, xm::kSub);
    EXPECT_EQ(sink.files["got.bin"].data, expected + "two");
  }
}

TEST(XmodemReceiveTest, BadBlocksAndTimeoutsAreBoundedByTheRetryCount) {
  struct Case {
    const char* name;
    bool timeouts;  // or bad blocks
    Outcome outcome;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"a silent sender", true, Outcome::kPeerSilent, "对方无应答：第 2 块"},
      {"bad blocks", false, Outcome::kTooManyErrors, "重试次数超过 4 次：第 2 块"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySink sink;
    XmodemReceiveOptions options = Xmodem();
    // Four retries allow five tries: the first four failures are answered and the fifth ends the
    // transfer.
    options.retries = 4;
    options.blockTimeout = 9s;
    XmodemReceiver receiver(sink, options);
    receiver.Start();
    EXPECT_EQ(receiver.OnInput(Block(1, "one")).wait, 9s);
    std::string bad = Block(2, "two");
    // The last byte belongs to the CRC, so the data is good but the check fails.
    bad.back() ^= 1;
    Session::Step step;
    int tries = 0;
    while (!step.finished && tries < 100) {
      ++tries;
      if (c.timeouts) {
        step = receiver.OnTimeout();
      } else {
        step = receiver.OnInput(bad);
        if (!step.finished) {
          // This timeout only ends the settling after a bad block and brings the NAK. It must not
          // count as a failure of its own, or the limit would be reached before five bad blocks.
          EXPECT_EQ(receiver.OnTimeout().out, kNak);
        }
      }
    }
    EXPECT_EQ(tries, 5);
    EXPECT_EQ(receiver.Result(), c.outcome);
    EXPECT_EQ(receiver.ResultText(), c.text);
    EXPECT_EQ(step.out, xm::Goodbye());
    EXPECT_EQ(sink.files["got.bin"].endedWhole, std::optional<bool>(false));
  }
}

// Until a first good block arrives, the sender may not know which check is wanted. Repeating 'C'
// keeps asking for CRC, while a NAK at this point would ask for checksums.
TEST(XmodemReceiveTest, ABadFirstBlockIsAnsweredWithTheRequestNotNak) {
  MemorySink sink;
  XmodemReceiver receiver(sink, Xmodem());
  receiver.Start();
  std::string bad = Block(1, "one");
  bad[5] ^= 1;
  EXPECT_EQ(receiver.OnInput(bad).out, "");
  EXPECT_EQ(receiver.OnTimeout().out, kCrc);
}

TEST(XmodemReceiveTest, CanCanFromTheSenderEndsTheTransferButNotInsideABlock) {
  MemorySink sink;
  XmodemReceiver receiver(sink, Xmodem());
  receiver.Start();
  // Two CAN bytes within the data of a complete, valid block are file content, so the block is
  // simply acknowledged.
  EXPECT_EQ(receiver.OnInput(Block(1, kCan + kCan)).out, kAck);
  // One CAN may be noise, so it gets no answer. It is remembered, though, and the second one
  // cancels even though it arrives in a separate input.
  EXPECT_EQ(receiver.OnInput(kCan).out, "");
  const Session::Step step = receiver.OnInput(kCan);
  EXPECT_TRUE(step.finished);
  EXPECT_EQ(receiver.Result(), Outcome::kPeerCancelled);
  EXPECT_EQ(receiver.ResultText(), "对方取消了传输");
  EXPECT_EQ(sink.files["got.bin"].endedWhole, std::optional<bool>(false));
}

TEST(XmodemReceiveTest, CanCanThatEndsAPartBlockCancelsOnceTheLineIsQuiet) {
  struct Case {
    const char* name;
    // The receiver can't tell at once whether CANs here are data or a cancel, because the block is
    // not complete.
    std::string part;  // what came after block 1, before the quiet
    bool cancelled;
  };
  const std::string goodbye = xm::Goodbye();
  // 60 of the block's 133 bytes: the head and 57 bytes of data.
  const std::string half = Block(2, "two").substr(0, 60);
  std::string bad = Block(2, "two");
  bad[7] ^= 1;
  const std::vector<Case> cases = {
      {"goodbye inside a block", half + goodbye, true},
      {"CAN CAN alone inside a block", half + kCan + kCan, true},
      {"goodbye while the line settles after a bad block", bad + goodbye, true},
      {"one CAN ends the part block", half + kCan, false},
      {"CAN CAN, then more data", half + kCan + kCan + "data", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySink sink;
    XmodemReceiver receiver(sink, Xmodem());
    receiver.Start();
    receiver.OnInput(Block(1, "one"));
    // Nothing is decided while bytes may still follow, not even when the part ends in two CANs.
    EXPECT_FALSE(receiver.OnInput(c.part).finished);
    // The quiet line settles it. If the last two bytes were both CAN, the sender cancelled; a
    // single CAN, or CANs with data after them, leave an ordinary broken block that gets a NAK.
    const Session::Step step = receiver.OnTimeout();
    EXPECT_EQ(step.finished, c.cancelled);
    if (c.cancelled) {
      EXPECT_EQ(receiver.Result(), Outcome::kPeerCancelled);
      EXPECT_EQ(sink.files["got.bin"].endedWhole, std::optional<bool>(false));
    } else {
      EXPECT_EQ(step.out, kNak);
    }
  }
}

TEST(XmodemReceiveTest, TheUsersCancelSaysGoodbyeAndLeavesNoWholeFile) {
  MemorySink sink;
  XmodemReceiver receiver(sink, Xmodem());
  receiver.Start();
  receiver.OnInput(Block(1, "one"));
  // Block 1 was good, but the file must still end as not whole, because the sender never said that
  // it was complete.
  const Session::Step step = receiver.OnCancel();
  EXPECT_TRUE(step.finished);
  EXPECT_EQ(step.out, xm::Goodbye());
  EXPECT_EQ(receiver.Result(), Outcome::kCancelled);
  EXPECT_EQ(receiver.ResultText(), "传输已取消");
  EXPECT_EQ(sink.files["got.bin"].endedWhole, std::optional<bool>(false));
}

TEST(XmodemReceiveTest, TheSinksRefusalEndsTheTransferCancelled) {
  struct Case {
    const char* name;
    FileSink::Begun answer;
    Outcome outcome;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"not overwritten", FileSink::Begun::kSkipped, Outcome::kCancelled,
       "传输已取消：未覆盖已有文件 got.bin"},
      {"not made", FileSink::Begun::kFailed, Outcome::kFileFailed,
       "无法创建文件 got.bin：disk full"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySink sink;
    // What the sink will answer when the receiver begins a file.
    sink.answer = c.answer;
    XmodemReceiver receiver(sink, Xmodem());
    // The name is known beforehand in XMODEM, so the file is begun in Start. A refusal therefore
    // ends the session before it asks the sender for anything, and the only output is the goodbye.
    const Session::Step step = receiver.Start();
    EXPECT_TRUE(step.finished);
    EXPECT_EQ(step.out, xm::Goodbye());
    EXPECT_EQ(receiver.Result(), c.outcome);
    EXPECT_EQ(receiver.ResultText(), c.text);
  }
}

TEST(XmodemReceiveTest, AFailedWriteEndsTheTransfer) {
  MemorySink sink;
  XmodemReceiver receiver(sink, Xmodem());
  receiver.Start();
  receiver.OnInput(Block(1, "one"));
  // Set after block 1 was accepted. That block is still held in memory, and the arrival of block 2
  // is what makes the receiver write it, so the failure appears in the answer to block 2.
  sink.failWrites = true;
  const Session::Step step = receiver.OnInput(Block(2, "two"));
  EXPECT_TRUE(step.finished);
  EXPECT_EQ(step.out, xm::Goodbye());
  EXPECT_EQ(receiver.Result(), Outcome::kFileFailed);
  EXPECT_EQ(receiver.ResultText(), "写入文件失败：disk full");
}

TEST(YmodemReceiveTest, TheHeadersSizeCutsThePaddingExactly) {
  struct Case {
    const char* name;
    // The length is given explicitly because the string holds a NUL. The literal is split after \0
    // because a digit right behind it would be read as part of an octal escape.
    std::string header;
    std::string blocks;  // the data as sent, padded with 0x1A
    std::string kept;
  };
  const std::vector<Case> cases = {
      {"ends in 0x1A",
       std::string("a\0"
                   "5 17",
                   6),
       "ab\x1A\x1A\x1A", "ab\x1A\x1A\x1A"},
      {"shorter than its block",
       std::string("a\0"
                   "2",
                   3),
       "ab", "ab"},
      {"empty",
       std::string("a\0"
                   "0",
                   3),
       "", ""},
      {"no size: padding stripped", std::string("a\0", 2), "ab\x1A", "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySink sink;
    XmodemReceiver receiver(sink, Ymodem());
    EXPECT_EQ(receiver.Start().out, kCrc);
    // The ACK takes the header, and the 'C' after it asks for the file's data.
    EXPECT_EQ(receiver.OnInput(Header(c.header)).out, kAck + kCrc);
    // An empty file has no data blocks: the sender goes from the header straight to the EOT.
    if (!c.blocks.empty()) {
      EXPECT_EQ(receiver.OnInput(Block(1, c.blocks)).out, kAck);
    }
    EXPECT_EQ(receiver.OnInput(kEot).out, kNak);
    // The ACK closes this file and the 'C' asks for the next header.
    EXPECT_EQ(receiver.OnInput(kEot).out, kAck + kCrc);
    EXPECT_EQ(sink.files["a"].data, c.kept);
    EXPECT_EQ(sink.files["a"].endedWhole, std::optional<bool>(true));
    // An empty name means that no more files follow. The answer is a bare ACK, with no 'C' because
    // nothing more is wanted.
    const Session::Step end = receiver.OnInput(Header(""));
    EXPECT_EQ(end.out, kAck);
    EXPECT_TRUE(end.finished);
    EXPECT_EQ(receiver.Result(), Outcome::kDone);
  }
}

TEST(YmodemReceiveTest, ARepeatedHeaderOrEotIsAnsweredAgain) {
  MemorySink sink;
  XmodemReceiver receiver(sink, Ymodem());
  receiver.Start();
  const std::string header =
      Header(std::string("f\0"
                         "3",
                         3));
  EXPECT_EQ(receiver.OnInput(header).out, kAck + kCrc);
  // A sender that missed the answer sends the header again. It must get the same answer, but the
  // file must not be begun a second time, which the check of sink.order confirms.
  EXPECT_EQ(receiver.OnInput(header).out, kAck + kCrc);
  EXPECT_EQ(receiver.OnInput(Block(1, "abc")).out, kAck);
  receiver.OnInput(kEot);
  EXPECT_EQ(receiver.OnInput(kEot).out, kAck + kCrc);
  // The file is already closed at this point. The extra EOT means that the sender missed the ACK,
  // so it is answered again and nothing is written.
  EXPECT_EQ(receiver.OnInput(kEot).out, kAck + kCrc);
  EXPECT_EQ(sink.order, std::vector<std::string>{"f"});
  EXPECT_EQ(sink.files["f"].data, "abc");
}

TEST(YmodemReceiveTest, ShortDataForTheHeadersSizeIsNotAWholeFile) {
  MemorySink sink;
  XmodemReceiver receiver(sink, Ymodem());
  receiver.Start();
  receiver.OnInput(
      Header(std::string("f\0"
                         "300",
                         5)));
  // This block carries 128 bytes including its padding. All of them count as received, since they
  // stay below the announced 300, which is why the error text says 128.
  receiver.OnInput(Block(1, "abc"));
  receiver.OnInput(kEot);
  // The shortfall can only be known at the final EOT. It is answered with the goodbye instead of
  // an ACK, so the sender does not take the file as delivered.
  const Session::Step step = receiver.OnInput(kEot);
  EXPECT_TRUE(step.finished);
  EXPECT_EQ(step.out, xm::Goodbye());
  EXPECT_EQ(receiver.Result(), Outcome::kFileFailed);
  EXPECT_EQ(receiver.ResultText(), "文件不完整：f 收到 128 字节，应为 300 字节");
  EXPECT_EQ(sink.files["f"].endedWhole, std::optional<bool>(false));
}

TEST(YmodemReceiveTest, ANameNotToOverwriteEndsTheBatch) {
  MemorySink sink;
  // In batch mode the name comes with the header, so Start still succeeds and the refusal comes in
  // the answer to the header.
  sink.answer = FileSink::Begun::kSkipped;
  XmodemReceiver receiver(sink, Ymodem());
  receiver.Start();
  const Session::Step step =
      receiver.OnInput(Header(std::string("old.txt\0"
                                          "1",
                                          9)));
  EXPECT_TRUE(step.finished);
  EXPECT_EQ(step.out, xm::Goodbye());
  EXPECT_EQ(receiver.Result(), Outcome::kCancelled);
  EXPECT_EQ(receiver.ResultText(), "传输已取消：未覆盖已有文件 old.txt");
}

TEST(YmodemReceiveTest, ANameIsShownWithoutItsControlCharactersButGivenToTheSinkAsSent) {
  // Holds an ESC and a carriage return, which could move the cursor or change the screen if the
  // name were printed as it is.
  const std::string sent = "\x1b[2Jx\ry";
  MemorySink sink;
  XmodemReceiver receiver(sink, Ymodem());
  receiver.Start();
  receiver.OnInput(Header(sent + std::string("\0"
                                             "1",
                                             2)));
  EXPECT_EQ(sink.order, std::vector<std::string>{sent});
  // Each control character becomes one '?', and the printable rest of the escape sequence stays.
  EXPECT_EQ(receiver.CurrentProgress().fileName, "?[2Jx?y");
  // Changed once the first file is open, so that file completes and it is the second header that
  // fails. Its error text must show the cleaned name too.
  sink.answer = FileSink::Begun::kFailed;
  receiver.OnInput(Block(1, "a"));
  receiver.OnInput(kEot);
  receiver.OnInput(kEot);
  receiver.OnInput(Header(sent + std::string("\0"
                                             "1",
                                             2)));
  EXPECT_EQ(receiver.ResultText(), "无法创建文件 ?[2Jx?y：disk full");
}

TEST(YmodemReceiveTest, ProgressNamesTheFileAndCountsWithinItsSize) {
  MemorySink sink;
  XmodemReceiver receiver(sink, Ymodem());
  receiver.Start();
  receiver.OnInput(
      Header(std::string("p.bin\0"
                         "1100",
                         10)));
  receiver.OnInput(Block(1, std::string(1024, 'x'), 1024));
  EXPECT_EQ(receiver.CurrentProgress().fileName, "p.bin");
  EXPECT_EQ(receiver.CurrentProgress().fileSize, 1100U);
  // Progress moves on when a block is accepted, even though the receiver may still be holding its
  // bytes back from the sink.
  EXPECT_EQ(receiver.CurrentProgress().fileDone, 1024U);
  receiver.OnInput(Block(2, std::string(76, 'y'), 128));
  // The second block brings 128 bytes, which would make 1152. The count stops at the announced
  // size: 1024 + 76 = 1100.
  EXPECT_EQ(receiver.CurrentProgress().fileDone, 1100U);
  EXPECT_EQ(receiver.CurrentProgress().fileNumber, 1);
}

}  // namespace
