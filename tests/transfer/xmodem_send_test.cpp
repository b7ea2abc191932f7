// SPDX-License-Identifier: GPL-3.0-or-later
// The XMODEM and YMODEM sender against a scripted receiver: how the first
// request picks the check, retries and their limit, a receiver that goes
// silent or cancels, noise on the line, and what goes in the blocks.
#include "transfer/xmodem_send.h"

#include <gtest/gtest.h>

#include "tests/transfer/memory_files.h"
#include "transfer/xmodem_frame.h"

namespace {

using namespace std::chrono_literals;
using transfer::Outcome;
using transfer::Session;
using transfer::XmodemSender;
using transfer::XmodemSendOptions;
using transfer_test::MemorySource;
using transfer_test::Sources;
namespace xm = transfer::xmodem;

// Drives the sender as a state machine, with no port and no clock: Start opens the session, then
// OnInput, OnTimeout and OnCancel stand for what the line, the timer and the user do. Such a call
// returns a Step with the bytes to send, the time to wait and whether the session is over, and the
// tests compare those bytes with frames built on their own by Block or xm::Frame. Result,
// ResultText and CurrentProgress are then read for how the transfer ended. Because a timeout is
// just a call, long waits are tested without any time passing.
const std::string kAck(1, xm::kAck);
const std::string kNak(1, xm::kNak);
const std::string kCrc(1, xm::kCrcRequest);
const std::string kCan(1, xm::kCan);
const std::string kEot(1, xm::kEot);

// Block `number` of `data` (128 bytes each, padded) as it should go out.
std::string Block(const std::string& data, uint8_t number, xm::Check check) {
  // `number` counts from 1, and a number past the end of the data makes substr throw. Block 3 of
  // 303 bytes starts at 256 and gets the 47 bytes left, which the resize pads to 128.
  std::string part = data.substr((number - 1) * xm::kShortBlock, xm::kShortBlock);
  part.resize(xm::kShortBlock, xm::kSub);
  return xm::Frame(number, part, check);
}

// 303 bytes make two full blocks and a padded one. The last bytes differ from the rest, so block 3
// cannot be mistaken for a run of 'a'.
const std::string kThreeBlocks = std::string(300, 'a') + "end";

XmodemSender Xmodem(const std::string& data, XmodemSendOptions options = {}) {
  return XmodemSender(Sources({{"f.bin", data}}), options);
}

// `forms` needs an entry for each byte of `requests`, since the test indexes both with the same
// counter.
struct RequestCase {
  const char* name;
  std::string requests;          // each a read, before block 1 is acknowledged
  std::vector<xm::Check> forms;  // of block 1 sent for each; the last holds for every block
};

TEST(XmodemSendTest, TheReceiversRequestsBeforeTheFirstAckPickTheCheck) {
  const xm::Check sum = xm::Check::kChecksum;
  const xm::Check crc = xm::Check::kCrc16;
  const std::vector<RequestCase> cases = {
      {"NAK asks for checksums", kNak, {sum}},
      {"'C' asks for CRC", kCrc, {crc}},
      {"'C' for a while, then NAK", kCrc + kCrc + kNak, {crc, crc, sum}},
      {"NAK, then 'C'", kNak + kCrc, {sum, crc}},
      {"NAKs after 'C' try both forms in turn", kCrc + kNak + kNak + kNak, {crc, sum, crc, sum}},
      {"NAKs without 'C': checksums throughout", kNak + kNak, {sum, sum}},
  };
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.name);
    XmodemSender sender = Xmodem(kThreeBlocks);
    // The receiver speaks first: nothing may go out before its request, because the request
    // decides how block 1 is checked.
    EXPECT_EQ(sender.Start().out, "");
    for (size_t i = 0; i < c.requests.size(); ++i) {
      // One byte per read makes each request count. Several in one read would be treated as stale
      // after the first, as the next test shows.
      EXPECT_EQ(sender.OnInput(c.requests.substr(i, 1)).out, Block(kThreeBlocks, 1, c.forms[i]));
    }
    const xm::Check check = c.forms.back();
    // The ACK settles the check: from here on a NAK means a damaged block and no longer switches
    // between the forms.
    EXPECT_EQ(sender.OnInput(kAck).out, Block(kThreeBlocks, 2, check));
    // Once a block is acknowledged, 'C' is noise and NAK asks for the same block again.
    EXPECT_EQ(sender.OnInput(kCrc).out, "");
    EXPECT_EQ(sender.OnInput(kNak).out, Block(kThreeBlocks, 2, check));
    EXPECT_EQ(sender.OnInput(kAck).out, Block(kThreeBlocks, 3, check));
  }
}

TEST(XmodemSendTest, StaleRequestsInTheReadThatStartsTheTransferAreDropped) {
  XmodemSender sender = Xmodem(kThreeBlocks);
  sender.Start();
  // A receiver that waited a while may have queued several requests. Only the first is answered,
  // so the trailing NAK neither turns block 1 into its checksum form nor sends it twice.
  EXPECT_EQ(sender.OnInput(kCrc + kCrc + kNak).out, Block(kThreeBlocks, 1, xm::Check::kCrc16));
  EXPECT_EQ(sender.OnInput(kAck).out, Block(kThreeBlocks, 2, xm::Check::kCrc16));
}

TEST(XmodemSendTest, AnEotNakedIsSentAgainAndTheAckEndsTheTransfer) {
  XmodemSender sender = Xmodem("x");
  sender.Start();
  sender.OnInput(kCrc);
  // One byte of data fits in block 1, so its ACK leads straight to EOT.
  EXPECT_EQ(sender.OnInput(kAck).out, kEot);
  Session::Step again = sender.OnInput(kNak);
  EXPECT_EQ(again.out, kEot);
  // Sending EOT is not yet the end; the session stays open until the receiver acknowledges it.
  EXPECT_FALSE(again.finished);
  Session::Step end = sender.OnInput(kAck);
  EXPECT_TRUE(end.finished);
  EXPECT_EQ(end.out, "");
  EXPECT_EQ(sender.Result(), Outcome::kDone);
  EXPECT_EQ(sender.ResultText(), "传输完成");
  // The NAK of the EOT is counted as an error although the transfer succeeds.
  EXPECT_EQ(sender.CurrentProgress().errors, 1);
}

// Both cases get up to 11 NAKs for block 2. With 20 retries they all bring the block again and the
// transfer completes; with 10, the tenth NAK still does and the eleventh ends it.
TEST(XmodemSendTest, ABlockMayBeNakedAsOftenAsTheRetryCountAllows) {
  struct Case {
    int retries;
    Outcome outcome;
    std::string text;
  };
  const std::vector<Case> cases = {
      {20, Outcome::kDone, "传输完成"},
      {10, Outcome::kTooManyErrors, "重试次数超过 10 次：第 2 块"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.retries);
    XmodemSendOptions options;
    options.retries = c.retries;
    // 200 bytes make two blocks, so the block being refused is the last one and its ACK brings the
    // EOT.
    XmodemSender sender = Xmodem(kThreeBlocks.substr(0, 200), options);
    sender.Start();
    sender.OnInput(kCrc);
    const std::string block = sender.OnInput(kAck).out;
    Session::Step step;
    for (int nak = 0; nak < 11 && !step.finished; ++nak) {
      step = sender.OnInput(kNak);
      if (!step.finished) {
        EXPECT_EQ(step.out, block);
      }
    }
    // Reached with the session still open only when the retries outlast the NAKs: one ACK is for
    // block 2, the next for the EOT.
    if (!step.finished) {
      EXPECT_EQ(sender.OnInput(kAck).out, kEot);
      step = sender.OnInput(kAck);
    }
    EXPECT_TRUE(step.finished);
    EXPECT_EQ(sender.Result(), c.outcome);
    EXPECT_EQ(sender.ResultText(), c.text);
    if (c.outcome != Outcome::kDone) {
      EXPECT_EQ(step.out, xm::Goodbye());
    }
  }
}

TEST(XmodemSendTest, ASilentReceiverEndsTheTransferAfterABoundedNumberOfWaits) {
  XmodemSendOptions options;
  // The two timeouts differ so that a wait shows which one is in force: the start timeout before
  // the first request, the reply timeout once blocks are going out.
  options.replyTimeout = 7s;
  options.startTimeout = 40s;
  XmodemSender sender = Xmodem(kThreeBlocks, options);
  EXPECT_EQ(sender.Start().wait, 40s);
  sender.OnInput(kCrc);
  const std::string block2 = sender.OnInput(kAck).out;
  int timeouts = 0;
  Session::Step step;
  // The limit of 100 only keeps a sender that never gives up from hanging the test.
  while (!step.finished && timeouts < 100) {
    step = sender.OnTimeout();
    ++timeouts;
    if (!step.finished) {
      EXPECT_EQ(step.out, block2);  // each wait ends with the block sent again
      EXPECT_EQ(step.wait, 7s);
    }
  }
  // Each retry uses up one timeout, and one more finds none left and ends the session.
  EXPECT_EQ(timeouts, options.retries + 1);
  EXPECT_EQ(sender.Result(), Outcome::kPeerSilent);
  EXPECT_EQ(sender.ResultText(), "对方无应答：第 2 块");
  EXPECT_EQ(step.out, xm::Goodbye());
}

// Unlike a block, the wait for the first request is not retried: there is nothing to send again,
// so one timeout is enough.
TEST(XmodemSendTest, AReceiverThatNeverBeginsEndsTheTransferAtTheFirstTimeout) {
  XmodemSender sender = Xmodem("x");
  sender.Start();
  const Session::Step step = sender.OnTimeout();
  EXPECT_TRUE(step.finished);
  EXPECT_EQ(sender.Result(), Outcome::kPeerSilent);
  EXPECT_EQ(sender.ResultText(), "对方无应答：接收方未开始接收");
}

TEST(XmodemSendTest, TwoCansInARowCancelButOneIsNoise) {
  struct Case {
    const char* name;
    // The split into reads matters: a CAN at the end of one read must still pair with a CAN at the
    // start of the next, while any other byte between them breaks the pair.
    std::vector<std::string> reads;  // after block 1 went out
    bool cancelled;
  };
  const std::vector<Case> cases = {
      {"CAN CAN in one read", {kCan + kCan}, true},
      {"CAN CAN across reads", {kCan, kCan}, true},
      {"CAN CAN after an ACK in the same read", {kAck + kCan + kCan}, true},
      {"one CAN then an ACK", {kCan + kAck}, false},
      {"CAN, noise, CAN", {kCan + "x" + kCan}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XmodemSender sender = Xmodem(kThreeBlocks);
    sender.Start();
    sender.OnInput(kCrc);
    Session::Step step;
    // Only the step of the last read is kept, so a cancelling case must complete its pair there.
    for (const std::string& read : c.reads) step = sender.OnInput(read);
    EXPECT_EQ(step.finished, c.cancelled);
    if (c.cancelled) {
      EXPECT_EQ(sender.Result(), Outcome::kPeerCancelled);
      EXPECT_EQ(sender.ResultText(), "对方取消了传输");
      // The receiver has already given up, so no goodbye is sent to it.
      EXPECT_EQ(step.out, "");
    }
  }
}

TEST(XmodemSendTest, NoiseAndASecondAckInTheSameReadDoNotSkipABlock) {
  XmodemSender sender = Xmodem(kThreeBlocks);
  sender.Start();
  // A request is found behind other output such as a boot prompt, as long as that text holds no
  // request byte itself.
  EXPECT_EQ(sender.OnInput("\r\nboot> " + kCrc).out, Block(kThreeBlocks, 1, xm::Check::kCrc16));
  // The second ACK cannot be for block 2, which was not yet sent when the read arrived. Counting
  // it would skip ahead to block 3.
  EXPECT_EQ(sender.OnInput("garbage" + kAck + kAck).out, Block(kThreeBlocks, 2, xm::Check::kCrc16));
  EXPECT_EQ(sender.OnInput("\x7f\x80").out, "");
  EXPECT_EQ(sender.OnInput(kAck).out, Block(kThreeBlocks, 3, xm::Check::kCrc16));
  // Two acknowledged blocks of 128 bytes; block 3 is on its way but not counted.
  EXPECT_EQ(sender.CurrentProgress().fileDone, 256U);
}

TEST(XmodemSendTest, ADeviceThatOnlyChattersBeforeAskingIsTakenAsSilent) {
  XmodemSender sender = Xmodem(kThreeBlocks);
  sender.Start();
  // The noise is added up across reads: 1023 bytes are still tolerated and the next one reaches
  // 1024, which ends the session without a timeout.
  EXPECT_EQ(sender.OnInput(std::string(1023, 'x')).out, "");
  const Session::Step step = sender.OnInput("y");
  EXPECT_TRUE(step.finished);
  EXPECT_EQ(sender.Result(), Outcome::kPeerSilent);
  EXPECT_EQ(sender.ResultText(), "对方无应答：接收方未开始接收");
}

TEST(XmodemSendTest, EndlessNoiseCountsAsErrorsAndEndsTheTransfer) {
  XmodemSender sender = Xmodem(kThreeBlocks);
  sender.Start();
  sender.OnInput(kCrc);
  Session::Step step;
  int reads = 0;
  while (!step.finished && reads < 1000) {
    // Reads of half an error's worth show that the noise count carries over from one read to the
    // next.
    step = sender.OnInput(std::string(512, 'x'));
    ++reads;
  }
  EXPECT_EQ(reads, 22);  // 11 errors of 1024 bytes each
  EXPECT_EQ(sender.Result(), Outcome::kTooManyErrors);
}

TEST(XmodemSendTest, TheUsersCancelSaysGoodbye) {
  // Spelled out here instead of calling xm::Goodbye(), so the bytes themselves are checked.
  const std::string goodbye = std::string(8, xm::kCan) + std::string(8, '\b');
  {
    SCOPED_TRACE("before the receiver asked: nothing is under way, the goodbye ends it");
    XmodemSender sender = Xmodem(kThreeBlocks);
    sender.Start();
    const Session::Step step = sender.OnCancel();
    EXPECT_TRUE(step.finished);
    EXPECT_EQ(step.out, goodbye);
    EXPECT_EQ(sender.Result(), Outcome::kCancelled);
    EXPECT_EQ(sender.ResultText(), "传输已取消");
  }
  // With a block under way the receiver may read it and the goodbye in one
  // go, answer the block and drop the rest: each answer gets the goodbye
  // again, a bounded number of times, and a quiet line ends it.
  struct Case {
    const char* name;
    std::vector<std::string> answers;  // each followed by the sender's step
    // One entry per answer: true when it brings another goodbye, false when it ends the session in
    // silence.
    std::vector<bool> goodbyeAgain;
    bool endsByQuiet;
  };
  const std::vector<Case> cases = {
      {"the receiver is quiet at once", {}, {}, true},
      {"an ACK for the block, then quiet", {"\x06"}, {true}, true},
      {"NAKs keep coming: at most four goodbyes in all",
       {"\x15", "\x15", "\x15", "\x15"},
       {true, true, true, false},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XmodemSender sender = Xmodem(kThreeBlocks);
    sender.Start();
    sender.OnInput(kCrc);  // block 1 goes
    Session::Step step = sender.OnCancel();
    EXPECT_FALSE(step.finished);
    EXPECT_EQ(step.out, goodbye);
    // A wait is needed here, or the quiet line that ends the session would never be noticed.
    EXPECT_GT(step.wait.count(), 0);
    // The outcome is fixed at the cancel, before the session has finished, and later answers do
    // not change it.
    EXPECT_EQ(sender.Result(), Outcome::kCancelled);
    for (size_t i = 0; i < c.answers.size(); ++i) {
      step = sender.OnInput(c.answers[i]);
      EXPECT_EQ(step.out, c.goodbyeAgain[i] ? goodbye : "") << i;
      // The goodbye from OnCancel and three repeats make four; the fourth NAK gets no bytes and
      // finishes the session.
      EXPECT_EQ(step.finished, !c.goodbyeAgain[i]) << i;
    }
    if (c.endsByQuiet) {
      step = sender.OnTimeout();
      EXPECT_TRUE(step.finished);
      EXPECT_TRUE(step.out.empty());
    }
    EXPECT_EQ(sender.Result(), Outcome::kCancelled);
    // This holds for the ACK case too: an ACK that comes after the cancel does not move the
    // progress.
    EXPECT_EQ(sender.CurrentProgress().fileDone, 0u) << "a block not acknowledged is not counted";
  }
}

TEST(XmodemSendTest, AFileThatCannotBeReadEndsTheTransfer) {
  std::vector<std::unique_ptr<transfer::FileSource>> files;
  auto source = std::make_unique<MemorySource>("f", std::string(5000, 'a'));
  // Must be set before the source is moved into the list, as the pointer is empty afterwards.
  source->FailAfter(1024);
  files.push_back(std::move(source));
  XmodemSender sender(std::move(files), {});
  sender.Start();
  sender.OnInput(kCrc);
  Session::Step step;
  // The whole file would take 40 short blocks, so 20 ACKs cannot complete it and the end must come
  // from the failed read.
  for (int ack = 0; ack < 20 && !step.finished; ++ack) step = sender.OnInput(kAck);
  EXPECT_TRUE(step.finished);
  EXPECT_EQ(step.out, xm::Goodbye());
  EXPECT_EQ(sender.Result(), Outcome::kFileFailed);
  EXPECT_EQ(sender.ResultText(), "读取文件失败：disk gone");
}

// 896 bytes are seven short blocks. One byte more would need eight, as much as a long block
// carries, so 897 goes out as a single padded long one. For 2248 bytes, two long blocks leave a
// tail of 200, sent as two short ones.
TEST(XmodemSendTest, OneKBlocksGiveWayToShortOnesForATailOf896BytesOrLess) {
  struct Case {
    size_t size;
    std::string headers;  // S: a 1024-byte block, s: a 128-byte block
  };
  const std::vector<Case> cases = {
      {1, "s"}, {896, "sssssss"}, {897, "S"}, {1024, "S"}, {1025, "Ss"}, {2048 + 200, "SSss"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    XmodemSendOptions options;
    options.longBlocks = true;
    XmodemSender sender = Xmodem(std::string(c.size, 'q'), options);
    sender.Start();
    std::string headers;
    std::string out = sender.OnInput(kCrc).out;
    // Records one letter per block from its first byte until the EOT; the limit of 50 stops a
    // sender that never gets there.
    while (out != kEot && headers.size() < 50) {
      headers += out.front() == xm::kStx ? 'S' : 's';
      EXPECT_EQ(out.size(), xm::FrameSize(out.front() == xm::kStx ? 1024 : 128, xm::Check::kCrc16));
      out = sender.OnInput(kAck).out;
    }
    EXPECT_EQ(headers, c.headers);
  }
}

TEST(YmodemSendTest, HeadersCarryNameSizeAndTimeAndAnEmptyOneEndsTheBatch) {
  std::vector<std::unique_ptr<transfer::FileSource>> files;
  // The time is an octal literal because the header carries it in octal, so the same digits appear
  // in the expected text below.
  files.push_back(std::make_unique<MemorySource>("a.txt", "hello", 01234567));
  files.push_back(std::make_unique<MemorySource>("b.bin", "", 0));
  XmodemSendOptions options;
  options.batch = true;
  options.longBlocks = true;
  XmodemSender sender(std::move(files), options);
  sender.Start();

  // The explicit length of 6 keeps the NUL between name and size, where a plain literal would
  // stop.
  std::string header = std::string("a.txt\0", 6) + "5 1234567";
  header.resize(128, '\0');
  EXPECT_EQ(sender.OnInput(kCrc).out, xm::Frame(0, header, xm::Check::kCrc16));
  // The data waits for the receiver's own request after the ACK.
  std::string data = "hello";
  data.resize(128, xm::kSub);
  EXPECT_EQ(sender.OnInput(kAck + kCrc).out, xm::Frame(1, data, xm::Check::kCrc16));
  EXPECT_EQ(sender.OnInput(kAck).out, kEot);
  EXPECT_EQ(sender.OnInput(kNak).out, kEot);
  // A time of 0 is left out, so the size stands alone.
  header = std::string("b.bin\0", 6) + "0";
  header.resize(128, '\0');
  // Between files the sender waits again: the ACK of the EOT brings nothing until the receiver
  // asks for the next header.
  EXPECT_EQ(sender.OnInput(kAck).out, "");
  EXPECT_EQ(sender.OnInput(kCrc).out, xm::Frame(0, header, xm::Check::kCrc16));
  EXPECT_EQ(sender.OnInput(kAck).out, "");
  // An empty file has no data block, so the request after its header is answered with EOT at once.
  EXPECT_EQ(sender.OnInput(kCrc).out, kEot);
  EXPECT_EQ(sender.OnInput(kAck + kCrc).out,
            xm::Frame(0, std::string(128, '\0'), xm::Check::kCrc16));
  // The empty header that closes the batch does not count as a third file.
  EXPECT_EQ(sender.CurrentProgress().fileNumber, 2);
  const Session::Step end = sender.OnInput(kAck);
  EXPECT_TRUE(end.finished);
  EXPECT_EQ(sender.Result(), Outcome::kDone);
}

TEST(YmodemSendTest, AHeaderIsResentWhenTheReceiverKeepsAsking) {
  XmodemSendOptions options;
  options.batch = true;
  XmodemSender sender(Sources({{"n", "1"}}), options);
  sender.Start();
  const std::string header = sender.OnInput(kCrc).out;
  EXPECT_EQ(header.front(), xm::kSoh);
  // Until the header is acknowledged a repeated 'C' is a real request, not noise, and it brings
  // the same bytes as a timeout does.
  EXPECT_EQ(sender.OnInput(kCrc).out, header);
  EXPECT_EQ(sender.OnTimeout().out, header);
}

}  // namespace
