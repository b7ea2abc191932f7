// SPDX-License-Identifier: GPL-3.0-or-later
// Our XMODEM and YMODEM sender and receiver talking to each other in
// memory: every size around the block edges in every form, the bytes
// handed over in pieces, and no step that has to wait for a timeout.
#include <gtest/gtest.h>

#include <random>

#include "tests/transfer/memory_files.h"
#include "transfer/xmodem_receive.h"
#include "transfer/xmodem_send.h"

namespace {

using transfer::Outcome;
using transfer::Session;
using transfer::XmodemReceiveOptions;
using transfer::XmodemReceiver;
using transfer::XmodemSender;
using transfer::XmodemSendOptions;
using transfer_test::MemorySink;
using transfer_test::Sources;

struct Exchange {
  Outcome sent = Outcome::kDone;
  Outcome received = Outcome::kDone;
  int timeouts = 0;  // a clean exchange needs none: each step goes on the answer
  // Both directions together, counted as bytes are handed over and not as they are queued.
  size_t lineBytes = 0;
};

// Hands each side's output to the other in pieces of at most `piece` bytes.
Exchange Talk(Session& sender, Session& receiver, size_t piece) {
  Exchange result;
  Session::Step senderStep = sender.Start();
  Session::Step receiverStep = receiver.Start();
  std::string toReceiver = senderStep.out;
  std::string toSender = receiverStep.out;
  // The cap ends an exchange that makes no progress. The results are then read from sessions that
  // did not finish, so the caller's checks report it.
  for (int turn = 0; turn < 10'000'000; ++turn) {
    if (senderStep.finished && receiverStep.finished) break;
    // Takes at most `piece` bytes off the front and leaves the rest queued, so a block can arrive
    // over several turns and a piece can hold the end of one block and the start of the next.
    auto take = [&](std::string& queue) {
      const std::string bytes = queue.substr(0, piece);
      queue.erase(0, bytes.size());
      result.lineBytes += bytes.size();
      return bytes;
    };
    // One side moves per turn, and the sender goes first when an answer is waiting for it.
    if (!senderStep.finished && !toSender.empty()) {
      senderStep = sender.OnInput(take(toSender));
      toReceiver += senderStep.out;
    } else if (!receiverStep.finished && !toReceiver.empty()) {
      receiverStep = receiver.OnInput(take(toReceiver));
      toSender += receiverStep.out;
    } else {
      // Neither unfinished side has bytes to read, so in real time both would be waiting. The
      // receiver's timeout runs first; the sender's runs only once the receiver has finished.
      ++result.timeouts;
      if (!receiverStep.finished) {
        receiverStep = receiver.OnTimeout();
        toSender += receiverStep.out;
      } else {
        senderStep = sender.OnTimeout();
        toReceiver += senderStep.out;
      }
    }
  }
  result.sent = sender.Result();
  result.received = receiver.Result();
  return result;
}

// Bytes that look like a file, never ending in the padding byte (XMODEM
// strips those; a case of its own shows it).
std::string Content(size_t size, unsigned seed) {
  // The same size and seed give the same bytes on each run, so a failing case can be repeated.
  std::mt19937 random(seed);
  std::string data(size, '\0');
  for (char& c : data) c = static_cast<char>(random() & 0xFF);
  if (!data.empty() && data.back() == 0x1A) data.back() = 'z';
  return data;
}

// Each form becomes options in the test below: kOneK and kYmodem turn on long blocks, kYmodem also
// turns on batch at both ends, and kChecksum changes only what the receiver asks for.
enum class Form { kChecksum, kCrc, kOneK, kYmodem };

struct FormCase {
  const char* name;
  Form form;
};

// An empty file, a single byte, both sides of the 128 and 1024 block edges, and one megabyte. The
// last takes at least 1024 blocks, so the one-byte block number wraps past 255 several times.
const std::vector<size_t> kSizes = {0, 1, 127, 128, 129, 1023, 1024, 1025, 1 << 20};

class XmodemPairTest : public testing::TestWithParam<FormCase> {};

TEST_P(XmodemPairTest, EverySizeArrivesWholeWithoutWaitingOnATimeout) {
  const Form form = GetParam().form;
  // The large piece hands over whatever is queued in one go. Pieces of 61 are shorter than a
  // 128-byte block with its framing, so each block is put together from several inputs.
  for (size_t piece : {size_t{1} << 20, size_t{61}}) {
    for (size_t size : kSizes) {
      SCOPED_TRACE("size " + std::to_string(size) + ", pieces of " + std::to_string(piece));
      const std::string data = Content(size, static_cast<unsigned>(size));
      XmodemSendOptions sendOptions;
      sendOptions.longBlocks = form == Form::kOneK || form == Form::kYmodem;
      sendOptions.batch = form == Form::kYmodem;
      XmodemReceiveOptions receiveOptions;
      receiveOptions.batch = form == Form::kYmodem;
      // Set for each form, though a YMODEM receiver must take the name from the header instead.
      // The expected name further down depends on that.
      receiveOptions.fileName = "picked.bin";
      // With no CRC requests the receiver opens with NAK, and the sender has to follow with
      // checksums. The sender's options have no part in that choice.
      if (form == Form::kChecksum) receiveOptions.crcRequests = 0;
      XmodemSender sender(Sources({{"dev.bin", data}}), sendOptions);
      MemorySink sink;
      XmodemReceiver receiver(sink, receiveOptions);

      const Exchange exchange = Talk(sender, receiver, piece);

      EXPECT_EQ(exchange.sent, Outcome::kDone) << sender.ResultText();
      EXPECT_EQ(exchange.received, Outcome::kDone) << receiver.ResultText();
      EXPECT_EQ(exchange.timeouts, 0);
      const std::string name = form == Form::kYmodem ? "dev.bin" : "picked.bin";
      // Checked before the lookups by name, since operator[] on a map would add an empty entry for
      // a missing file.
      ASSERT_EQ(sink.files.count(name), 1U);
      // Comparing inside EXPECT_TRUE keeps a failure from printing up to a megabyte of random
      // bytes; the message gives the size instead.
      EXPECT_TRUE(sink.files[name].data == data) << "got " << sink.files[name].data.size();
      EXPECT_EQ(sink.files[name].endedWhole, std::optional<bool>(true));
      // Progress counts the bytes of the file, so the padding of the last block must not be in it
      // at either end.
      EXPECT_EQ(sender.CurrentProgress().fileDone, size);
      EXPECT_EQ(receiver.CurrentProgress().fileDone, size);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, XmodemPairTest,
                         testing::Values(FormCase{"Checksum", Form::kChecksum},
                                         FormCase{"Crc", Form::kCrc}, FormCase{"OneK", Form::kOneK},
                                         FormCase{"Ymodem", Form::kYmodem}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(YmodemPairTest, ABatchKeepsNamesSizesAndOrderIncludingTrailingPaddingBytes) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"empty.txt", ""},
      {"ends-in-sub.bin", std::string("data\x1A\x1A", 6)},
      {"one-k.bin", Content(1024, 7)},
      {"tail.bin", Content(1024 * 3 + 5, 8)},
      {"big.bin", Content(300'000, 9)},
  };
  // Batch mode sends each file's size in a header block. That is why "ends-in-sub.bin" can keep
  // its two final 0x1A bytes, which plain XMODEM would strip as padding.
  XmodemSendOptions sendOptions;
  sendOptions.longBlocks = true;
  sendOptions.batch = true;
  XmodemReceiveOptions receiveOptions;
  receiveOptions.batch = true;
  XmodemSender sender(Sources(files), sendOptions);
  MemorySink sink;
  XmodemReceiver receiver(sink, receiveOptions);

  // Pieces of 500 cut a long block, 1029 bytes on the line with its CRC, into at least three
  // inputs.
  const Exchange exchange = Talk(sender, receiver, 500);

  EXPECT_EQ(exchange.sent, Outcome::kDone) << sender.ResultText();
  EXPECT_EQ(exchange.received, Outcome::kDone) << receiver.ResultText();
  EXPECT_EQ(exchange.timeouts, 0);
  ASSERT_EQ(sink.order.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].first);
    EXPECT_EQ(sink.order[i], files[i].first);
    const MemorySink::File& got = sink.files[files[i].first];
    EXPECT_EQ(got.announcedSize, std::optional<uint64_t>(files[i].second.size()));
    EXPECT_TRUE(got.data == files[i].second);
    EXPECT_EQ(got.endedWhole, std::optional<bool>(true));
  }
  // The number stays at the last file: the empty header that closes the batch is not counted as
  // one more.
  EXPECT_EQ(receiver.CurrentProgress().fileNumber, static_cast<int>(files.size()));
  EXPECT_EQ(sender.CurrentProgress().fileNumber, static_cast<int>(files.size()));
}

TEST(XmodemPairTest, OneKTailUsesShortBlocksSoTheLineCarriesLessPadding) {
  // 1024 + 200 bytes: a long block and two short ones (2 x 133) rather than
  // two long blocks (2 x 1029).
  const std::string data = Content(1224, 3);
  XmodemSendOptions sendOptions;
  sendOptions.longBlocks = true;
  XmodemReceiveOptions receiveOptions;
  receiveOptions.fileName = "f";
  XmodemSender sender(Sources({{"f", data}}), sendOptions);
  MemorySink sink;
  XmodemReceiver receiver(sink, receiveOptions);

  const Exchange exchange = Talk(sender, receiver, 4096);

  EXPECT_EQ(exchange.received, Outcome::kDone);
  EXPECT_TRUE(sink.files["f"].data == data);
  // 'C', 3 ACKs, NAK + ACK for the EOTs; blocks; two EOTs.
  EXPECT_EQ(exchange.lineBytes, 1 + 3 + 2 + (1029 + 2 * 133) + 2);
}

}  // namespace
