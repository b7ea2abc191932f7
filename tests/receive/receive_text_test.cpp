// SPDX-License-Identifier: GPL-3.0-or-later
#include "receive/receive_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "receive/rx_text.h"

namespace {

using platform::CodePage;
using receive::TextOptions;

// One call to Append. The hex flag belongs to the batch, so a case can switch display modes
// between the halves of a character.
struct Batch {
  std::string bytes;
  bool hex;
};

struct TextCase {
  const char* name;
  TextOptions options;
  std::vector<Batch> batches;  // batch n is stamped "<n>"
  std::u16string expected;
};

TEST(ReceiveTextTest, OptionsApplyInTurnAcrossBatches) {
  const TextCase cases[] = {
      {"first behaviour: CP936 pairs, sequences shown",
       {},
       {{"\x1B[32m\xC4", false}, {"\xE3\r\n", false}},
       u"\x1B[32m你\n"},
      {"UTF-8 with sequences removed, both cut",
       {CodePage::kUtf8, true, false},
       {{"\x1B[3", false}, {"2m\xE4\xBD", false}, {"\xA0\x1B[0m\r\n", false}},
       u"你\n"},
      {"stamps on the lines of text, none in hex",
       {CodePage::kGb18030, false, true},
       {{"a\r\nb", false}, {"\x0A", true}, {"c\n\xC4", false}, {"\xE3", false}},
       u"<0>a\n<0>b0A c\n<3>你"},
      {"hex leaves a held sequence and a held character waiting",
       {CodePage::kUtf8, true, false},
       {{"\x1B[1;", false}, {"\x41", true}, {"31m\xE4", false}, {"\xBD\xA0", false}},
       u"41 你"},
  };
  for (const TextCase& c : cases) {
    // One ReceiveText per case: held bytes and cut sequences carry over between batches, not
    // between cases.
    receive::ReceiveText text;
    std::u16string out;
    for (size_t i = 0; i < c.batches.size(); ++i) {
      // A character cut between batches takes the stamp of the batch that completes it: 0xC4 ends
      // batch 2, 0xE3 arrives in batch 3, and the line shows <3>你. A single digit holds the
      // number, so a case can have at most ten batches.
      const std::u16string stamp = u"<" + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u">";
      text.Append(c.batches[i].bytes, c.batches[i].hex, c.options, stamp, out);
    }
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

}  // namespace
