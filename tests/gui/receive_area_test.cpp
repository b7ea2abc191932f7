// SPDX-License-Identifier: GPL-3.0-or-later
// The receive area as text arrives many times a frame: the wrapped line
// count kept while appending against the lines the edit really lays out,
// batches that meet between two frames, the 200-line rule at a width where
// lines wrap, and the area used as an edit (select, copy, type, read by
// accessibility).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QWheelEvent>
#include <functional>
#include <memory>
#include <numeric>

#include "app/quilvane_dlg.h"
#include "platform/gui/multi_line_edit.h"
#include "platform/gui/wrapped_line_count.h"
#include "res/resource_ids.h"
#include "tests/gui/gui_test_support.h"
#include "tests/gui/main_window_fixture.h"

using namespace platform;
using namespace res;

namespace {

// Lines the edit's own document layout gives its text, after a flush.
int LaidOutLines(QPlainTextEdit* area) {
  if (auto* edit = qobject_cast<detail::MultiLineEdit*>(area)) edit->FlushPending();
  QAbstractTextDocumentLayout* layout = area->document()->documentLayout();
  int lines = 0;
  for (QTextBlock b = area->document()->firstBlock(); b.isValid(); b = b.next()) {
    layout->blockBoundingRect(b);  // lays the block out
    lines += std::max(b.layout()->lineCount(), 1);
  }
  return std::max(lines, 1);
}

QString RandomText(const char* kind, int length, QRandomGenerator& random) {
  const QString alphabets[] = {
      u"0123456789ABCDEF"_qs,                           // hex pairs (below)
      u"abcdefghij klmnop qrstuvw xyz,.;-()/ 0123"_qs,  // words and punctuation
      u"你好世界串口数据 abc"_qs,                       // CJK with some ASCII
      u"x\t\u0001\u007F\u0080 y"_qs,                    // tabs and control characters
  };
  const std::string k = kind;
  QString text;
  while (text.size() < length) {
    if (k == "hex") {
      text += alphabets[0][random.bounded(16)];
      text += alphabets[0][random.bounded(16)];
      text += u' ';
    } else if (k == "long words") {
      text += QString(random.bounded(1, 200), u'w') + u' ';
    } else {
      const QString& a = k == "words" || k == "one line" ? alphabets[1]
                         : k == "cjk"                    ? alphabets[2]
                                                         : alphabets[3];
      text += a[random.bounded(static_cast<int>(a.size()))];
    }
    if (k != "hex" && k != "one line" && random.bounded(60) == 0) text += u'\n';
  }
  return text;
}

// The count kept while text is appended in pieces equals the laid-out lines,
// for every kind of text and at widths from a few characters to wide.
TEST(WrappedLineCountTest, AppendedPiecesCountAsTheEditLaysThemOut) {
  qvtest::App();
  const char* kinds[] = {"hex", "words", "cjk", "controls", "long words"};
  const int widths[] = {60, 157, 311, 640};
  QRandomGenerator random(20261216);
  for (const char* kind : kinds) {
    for (int width : widths) {
      SCOPED_TRACE(std::string(kind) + " at width " + std::to_string(width));
      detail::MultiLineEdit edit(nullptr, false);
      edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      edit.resize(width, 200);
      edit.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
      edit.WrappedLineCount();  // counting from here on as text is appended
      const QString text = RandomText(kind, 3000, random);
      for (qsizetype at = 0; at < text.size();) {
        const qsizetype piece = random.bounded(1, 400);
        edit.AppendAtEnd(text.mid(at, piece));
        at += piece;
      }
      EXPECT_EQ(edit.WrappedLineCount(), LaidOutLines(&edit));
    }
  }
}

// Lines QTextLayout gives `text` ('\n' ends a paragraph) at `width`.
int TextLayoutLines(const QString& text, const QFont& font, const QTextOption& option,
                    qreal width) {
  int lines = 0;
  for (const QString& paragraph : text.split(u'\n')) {
    QTextLayout layout(paragraph, font);
    layout.setTextOption(option);
    layout.beginLayout();
    int rows = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      ++rows;
    }
    layout.endLayout();
    lines += std::max(rows, 1);
  }
  return lines;
}

// Where QTextLayout starts each line of `text` ('\n' ends a paragraph).
std::vector<qsizetype> TextLayoutLineStarts(const QString& text, const QFont& font,
                                            const QTextOption& option, qreal width) {
  std::vector<qsizetype> starts;
  qsizetype paragraphStart = 0;
  for (const QString& paragraph : text.split(u'\n')) {
    QTextLayout layout(paragraph, font);
    layout.setTextOption(option);
    layout.beginLayout();
    const size_t before = starts.size();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      starts.push_back(paragraphStart + line.textStart());
    }
    layout.endLayout();
    if (starts.size() == before) starts.push_back(paragraphStart);
    paragraphStart += paragraph.size() + 1;
  }
  return starts;
}

// The same without a widget, at many widths, so that the few line ends
// which kerning or ink past a glyph decide are met; the kept starts of the
// last lines are where QTextLayout starts them.
TEST(WrappedLineCountTest, AppendedPiecesCountAsTextLayoutAtManyWidths) {
  qvtest::App();
  QPlainTextEdit edit;
  const QFont font = edit.document()->defaultFont();
  const QTextOption option = edit.document()->defaultTextOption();
  const char* kinds[] = {"hex", "words", "cjk", "controls", "long words"};
  QRandomGenerator random(1216);
  for (const char* kind : kinds) {
    for (int width = 40; width <= 700; width += 13) {
      SCOPED_TRACE(std::string(kind) + " at width " + std::to_string(width));
      const QString text = RandomText(kind, 2000, random);
      WrappedLineCount count;
      count.SetWrapping(font, option, width);
      for (qsizetype at = 0; at < text.size();) {
        const qsizetype piece = random.bounded(1, 300);
        count.Append(text.mid(at, piece));
        at += piece;
      }
      ASSERT_EQ(count.Lines(), TextLayoutLines(text, font, option, width));
      const std::vector<qsizetype> starts = TextLayoutLineStarts(text, font, option, width);
      const std::vector<qsizetype> kept = count.LastLineStarts(count.Lines());
      ASSERT_GE(kept.size(), std::min<size_t>(starts.size(), WrappedLineCount::kKeptLineStarts));
      ASSERT_TRUE(std::equal(kept.rbegin(), kept.rend(), starts.rbegin()));
    }
  }
}

// Dropping the oldest lines while text is appended leaves the count and the
// line starts of the text after them, as if it had come alone: inside a
// paragraph too (hex text is one long paragraph).
TEST(WrappedLineCountTest, DroppedFrontLinesLeaveTheCountOfTheRest) {
  qvtest::App();
  QPlainTextEdit edit;
  const QFont font = edit.document()->defaultFont();
  const QTextOption option = edit.document()->defaultTextOption();
  const char* kinds[] = {"hex", "words", "cjk", "controls", "long words"};
  constexpr int kKept = 25;
  QRandomGenerator random(2512);
  for (const char* kind : kinds) {
    for (int width : {53, 160, 420}) {
      SCOPED_TRACE(std::string(kind) + " at width " + std::to_string(width));
      const QString text = RandomText(kind, 4000, random);
      WrappedLineCount count;
      count.SetWrapping(font, option, width);
      count.KeepLineStartsOf(kKept);
      qsizetype dropped = 0;
      for (qsizetype at = 0; at < text.size();) {
        const qsizetype piece = random.bounded(1, 300);
        count.Append(text.mid(at, piece));
        at += piece;
        if (count.Lines() > kKept) dropped += count.DropFrontLines(count.Lines() - kKept);
      }
      ASSERT_GT(dropped, 0);
      const QString rest = text.mid(dropped);
      ASSERT_EQ(count.Lines(), kKept);
      ASSERT_EQ(TextLayoutLines(rest, font, option, width), kKept);
      ASSERT_EQ(count.LastLineStarts(kKept), TextLayoutLineStarts(rest, font, option, width));
    }
  }
}

// Pixel rows of the viewport that hold any ink: where lines are drawn.
std::vector<bool> InkRows(QWidget* viewport) {
  const QImage image = viewport->grab().toImage();
  const QRgb base = viewport->palette().color(QPalette::Base).rgb();
  std::vector<bool> rows(static_cast<size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width() && !rows[y]; ++x) rows[y] = image.pixel(x, y) != base;
  }
  return rows;
}

// The same lines with the same text at the same heights.
void ExpectSameLines(const std::vector<detail::MultiLineEdit::ShownLine>& drawn,
                     const std::vector<detail::MultiLineEdit::ShownLine>& shown) {
  ASSERT_EQ(drawn.size(), shown.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(drawn[i].text, shown[i].text) << "line " << i;
    EXPECT_EQ(drawn[i].y, shown[i].y) << "line " << i;
  }
}

// While text streams in, frames draw the end of it without the document:
// the same lines, at the same heights, as the document shows once it has
// the text, for short texts (unscrolled) and long ones (scrolled to the
// end), at widths where lines wrap and where they do not, with history kept
// (several lines to a document paragraph) and without. The longest text is
// more than the edit keeps for its frames.
TEST(WaitingTextTest, IsDrawnAsTheDocumentDrawsIt) {
  qvtest::App();
  const char* kinds[] = {"hex", "words", "cjk", "controls", "long words"};
  const int widths[] = {157, 311, 640};
  const int lengths[] = {40, 4000};
  QRandomGenerator random(16122026);
  struct Case {
    const char* kind;
    int width;
    int length;
  };
  std::vector<Case> cases;
  for (const char* kind : kinds) {
    for (int width : widths) {
      for (int length : lengths) cases.push_back({kind, width, length});
    }
  }
  cases.push_back({"words", 311, 300000});
  cases.push_back({"hex", 311, 300000});
  cases.push_back({"one line", 311, 300000});
  cases.push_back({"one line", 640, 50000});
  for (const auto& [kind, width, length] : cases) {
    for (int history : {0, 100000}) {
      {
        SCOPED_TRACE(std::string(kind) + " at width " + std::to_string(width) + ", " +
                     std::to_string(length) + " characters, history " + std::to_string(history));
        detail::MultiLineEdit edit(nullptr, false);
        edit.SetHistoryLines(history);
        edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        edit.setFocusPolicy(Qt::NoFocus);  // no caret: it blinks
        edit.resize(width, 200);
        edit.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
        const QString text = RandomText(kind, length, random);
        for (qsizetype at = 0; at < text.size();) {
          const qsizetype piece = random.bounded(1, 400);
          edit.AppendAtEnd(text.mid(at, piece));
          at += piece;
        }
        ASSERT_TRUE(edit.DrawsWaitingText());
        const auto drawn = edit.ShownLines();
        const std::vector<bool> drawnInk = InkRows(edit.viewport());
        edit.FlushPending();
        ASSERT_FALSE(edit.DrawsWaitingText());
        ExpectSameLines(drawn, edit.ShownLines());
        EXPECT_EQ(drawnInk, InkRows(edit.viewport()));
      }
    }
  }
}

// A viewport too low for a single line draws at most the last line or two;
// a tall one, with more lines than ever fit a common screen, draws what the
// document draws.
TEST(WaitingTextTest, IsDrawnAtAnyHeight) {
  qvtest::App();
  QRandomGenerator random(1612);
  const QString text = RandomText("words", 60000, random);
  for (int height : {1, 8, 20, 100, 1500}) {
    SCOPED_TRACE("height " + std::to_string(height));
    detail::MultiLineEdit edit(nullptr, false);
    edit.setFocusPolicy(Qt::NoFocus);
    edit.setMinimumSize(0, 0);
    edit.resize(200, height);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    edit.AppendAtEnd(text);
    ASSERT_TRUE(edit.DrawsWaitingText());
    const auto drawn = edit.ShownLines();
    edit.viewport()->grab();  // paints
    if (height <= 20) {       // where the edit itself shows no line at all
      EXPECT_LE(drawn.size(), 2u);
      continue;
    }
    edit.FlushPending();
    ExpectSameLines(drawn, edit.ShownLines());
  }
}

// While history is kept the document holds several lines to a paragraph;
// the text, a copy of all of it and an assistive tool's read still give a
// line feed at every line's end, and dropping the oldest lines keeps whole
// lines.
TEST(WaitingTextTest, KeptHistoryReadsAsLinesWhateverItsParagraphs) {
  qvtest::App();
  detail::MultiLineEdit edit(nullptr, false);
  edit.resize(300, 200);
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  constexpr int kKept = 100;
  edit.SetHistoryLines(kKept);
  QString all;
  for (int i = 0; i < 250; ++i) {
    const QString line = u"line %1\n"_qs.arg(i);
    edit.AppendAtEnd(line);
    all += line;
  }
  // The empty line after the last line feed is one of the kept lines.
  const QString kept = all.mid(all.indexOf(u"line 151\n"_qs));
  EXPECT_EQ(edit.Text(), kept);
  EXPECT_LT(edit.document()->blockCount(), kKept / 4) << "lines share paragraphs";
  edit.selectAll();
  edit.copy();
  EXPECT_EQ(QApplication::clipboard()->text(), kept);
  QAccessibleInterface* area = QAccessible::queryAccessibleInterface(&edit);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->textInterface()->text(0, static_cast<int>(kept.size())), kept);
}

// The lines of `text` as one paragraph laid out where `edit` lays out its own.
std::vector<QString> LinesAsOneParagraph(QPlainTextEdit& edit, const QString& text) {
  QTextLayout layout(text, edit.document()->defaultFont());
  layout.setTextOption(edit.document()->defaultTextOption());
  const qreal width = edit.viewport()->width() - 2 * edit.document()->documentMargin();
  std::vector<QString> lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    lines.push_back(text.mid(line.textStart(), line.textLength()));
  }
  layout.endLayout();
  return lines;
}

// The lines the edit's document lays out, all of them.
std::vector<QString> DocumentLines(QPlainTextEdit& edit) {
  std::vector<QString> lines;
  QAbstractTextDocumentLayout* layout = edit.document()->documentLayout();
  for (QTextBlock b = edit.document()->firstBlock(); b.isValid(); b = b.next()) {
    layout->blockBoundingRect(b);  // lays the block out
    for (int i = 0; i < b.layout()->lineCount(); ++i) {
      const QTextLine line = b.layout()->lineAt(i);
      lines.push_back(b.text().mid(line.textStart(), line.textLength()));
    }
  }
  return lines;
}

int LongestBlock(QPlainTextEdit& edit) {
  int longest = 0;
  for (QTextBlock b = edit.document()->firstBlock(); b.isValid(); b = b.next()) {
    longest = std::max(longest, b.length());
  }
  return longest;
}

// A line without a line feed (a device that ends its lines with CR alone)
// grows at every turn of the document; the document must not hold it as
// one paragraph, which it lays out whole at every change (the cost of a
// turn would grow with the line). It holds no block longer than
// kPieceLength, yet wraps the line where one paragraph wraps it, also
// after the width changes, and the text, a copy, the user's edit and an
// assistive tool's read take the line whole; with history the oldest lines
// leave.
TEST(WaitingTextTest, LongLineIsHeldInShortBlocksAndReadsWhole) {
  qvtest::App();
  const QString deviceLine = u"temp=23.5 humi=41 abcdefghijklmnopqrstuvwxyz 0123456789ABC"_qs;
  const QString chinese = u"你好世界串口数据温度湿度正常"_qs;  // no spaces: wraps anywhere
  const struct {
    const char* name;
    QString piece;
  } kinds[] = {{"CR-only lines", deviceLine}, {"Chinese", chinese}};
  for (const auto& kind : kinds) {
    for (int history : {0, 100000, 300}) {
      SCOPED_TRACE(std::string(kind.name) + ", history " + std::to_string(history));
      detail::MultiLineEdit edit(nullptr, false);
      edit.SetHistoryLines(history);
      edit.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
      edit.resize(311, 200);
      edit.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
      QString all;
      int longest = 0;
      // Turns of the document as the line grows to about 160 KiB.
      for (int turn = 0; turn < 60; ++turn) {
        for (int i = 0; i < 45; ++i) {
          edit.AppendAtEnd(kind.piece);
          all += kind.piece;
        }
        edit.FlushPending();
        longest = std::max(longest, LongestBlock(edit));
      }
      EXPECT_LE(longest, detail::MultiLineEdit::kPieceLength);
      std::vector<QString> lines = LinesAsOneParagraph(edit, all);
      QString kept = all;
      if (history > 0 && static_cast<int>(lines.size()) > history) {
        lines.erase(lines.begin(), lines.end() - history);
        kept =
            all.right(std::accumulate(lines.begin(), lines.end(), qsizetype{0},
                                      [](qsizetype n, const QString& l) { return n + l.size(); }));
      }
      EXPECT_EQ(edit.Text(), kept);
      EXPECT_EQ(DocumentLines(edit), lines);
      edit.selectAll();
      edit.copy();
      EXPECT_EQ(QApplication::clipboard()->text(), kept);
      edit.moveCursor(QTextCursor::End);

      edit.resize(523, 200);  // the line wraps elsewhere
      edit.FlushPending();
      EXPECT_EQ(DocumentLines(edit), LinesAsOneParagraph(edit, kept));
      EXPECT_LE(LongestBlock(edit), detail::MultiLineEdit::kPieceLength);
      EXPECT_EQ(edit.Text(), kept);

      // Backspace at the start of the second block takes out the character
      // before it, not the cut.
      const QTextBlock second = edit.document()->firstBlock().next();
      ASSERT_TRUE(second.isValid());
      const int secondAt = second.position();
      QTextCursor caret(edit.document());
      caret.setPosition(secondAt);
      edit.setTextCursor(caret);
      QTest::keyClick(&edit, Qt::Key_Backspace);
      kept.remove(secondAt - 2, 1);  // one cut before the block
      EXPECT_EQ(edit.Text(), kept);
      edit.moveCursor(QTextCursor::End);

      // Readers outside the edit find the paragraph whole.
      QAccessibleInterface* area = QAccessible::queryAccessibleInterface(&edit);
      ASSERT_NE(area, nullptr);
      EXPECT_EQ(area->textInterface()->text(0, static_cast<int>(kept.size())), kept);
      EXPECT_EQ(edit.document()->toPlainText(), kept);
      EXPECT_EQ(edit.document()->blockCount(), 1);
      // The next turn cuts it again, also where the text goes on in a
      // paragraph after it.
      edit.AppendAtEnd(u"\nshort"_qs);
      detail::FlushedTextArea(&edit);
      edit.AppendAtEnd(u" more"_qs);
      edit.FlushPending();
      EXPECT_LE(LongestBlock(edit), detail::MultiLineEdit::kPieceLength);
      EXPECT_EQ(edit.Text(), kept + u"\nshort more"_qs);
    }
  }
}

// The document takes the waiting text by itself within a few frames, and at
// once when the user scrolls or selects or an assistive tool listens.
TEST(WaitingTextTest, ReachesTheDocumentSoonAndWhenLookedAt) {
  qvtest::App();
  detail::MultiLineEdit edit(nullptr, false);
  edit.resize(300, 200);
  edit.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
  edit.AppendAtEnd(u"first\n"_qs);
  EXPECT_TRUE(edit.DrawsWaitingText());
  EXPECT_EQ(edit.document()->toPlainText(), "");
  EXPECT_TRUE(qvtest::WaitUntil([&] { return edit.document()->toPlainText() == "first\n"; },
                                20 * detail::MultiLineEdit::kDocumentMs));

  edit.AppendAtEnd(u"wheel\n"_qs);
  QWheelEvent wheel(QPointF(10, 10), edit.viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                    QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(edit.viewport(), &wheel);
  EXPECT_EQ(edit.document()->toPlainText(), "first\nwheel\n");

  edit.AppendAtEnd(u"bar\n"_qs);
  edit.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(edit.document()->toPlainText(), "first\nwheel\nbar\n");

  edit.selectAll();
  edit.AppendAtEnd(u"selected\n"_qs);
  EXPECT_FALSE(edit.DrawsWaitingText());  // the frame gives it to the document

  edit.moveCursor(QTextCursor::End);
  const auto listening = detail::MultiLineEdit::s_assistiveToolListens;
  detail::MultiLineEdit::s_assistiveToolListens = [] { return true; };
  edit.AppendAtEnd(u"listened\n"_qs);
  EXPECT_FALSE(edit.DrawsWaitingText());
  detail::MultiLineEdit::s_assistiveToolListens = listening;
  EXPECT_TRUE(edit.DrawsWaitingText());
}

class ReceiveAreaTest : public qvtest::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    CreateWindow(device.SlavePath());
    dlg->ShowWindow(SW_SHOW);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg->GetWidget()));
    QTest::mouseClick(Widget<QAbstractButton>(IDC_BTN_OPEN), Qt::LeftButton);
    ASSERT_EQ(dlg->m_bPortOpen, 1);
  }
  template <class W>
  W* Widget(int id) {
    return qobject_cast<W*>(dlg->GetDlgItem(id)->GetWidget());
  }
  QPlainTextEdit* Area() { return Widget<QPlainTextEdit>(IDC_EDIT_RECV); }
  CString Received() { return dlg->GetDlgItem(IDC_EDIT_RECV)->GetWindowText(); }
  int LineCount() { return static_cast<CEdit*>(dlg->GetDlgItem(IDC_EDIT_RECV))->GetLineCount(); }

  // One batch as the reader hands it over, without the event loop running:
  // nothing reaches the screen between two such batches.
  void Batch(const std::string& bytes) {
    {
      std::lock_guard<std::mutex> lock(dlg->m_serial.m_rxMutex);
      for (char c : bytes) ASSERT_TRUE(dlg->m_serial.m_rxRing.Push(static_cast<uint8_t>(c)));
    }
    dlg->SendMessage(WM_COMM_RXDATA);
  }

  // A line of 'x' that the area wraps into exactly two rows.
  std::string TwoRowLine() {
    const QFontMetricsF metrics(Area()->document()->defaultFont());
    const qreal width = Area()->viewport()->width() - 2 * Area()->document()->documentMargin();
    return std::string(static_cast<size_t>(1.5 * width / metrics.horizontalAdvance(u'x')), 'x');
  }

  qvtest::PseudoTerminal device;
  qvtest::MessageBoxRecorder boxes;
};

// Batches meeting between two frames leave the text, the counter and the
// emptying exactly as batches shown one at a time do.
TEST_F(ReceiveAreaTest, BatchesBetweenTwoFramesEndAsBatchesShownOneByOne) {
  std::vector<std::string> batches;
  for (int i = 0; i < 12; ++i) {
    std::string batch;
    for (int line = 0; line < 37; ++line) batch += "batch " + std::to_string(i) + " \xC4\xE3\r\n";
    batch += "\xC4";  // a pair straddling the next batch
    batches.push_back(batch + "\xE3 tail ");
  }
  std::vector<CString> shownOneByOne;
  for (const auto& b : batches) {
    Batch(b);
    shownOneByOne.push_back(Received());  // reading shows what came
  }
  const int countOneByOne = dlg->m_nRxCount;

  QTest::mouseClick(Widget<QAbstractButton>(IDC_BTN_OPEN), Qt::LeftButton);  // close
  QTest::mouseClick(Widget<QAbstractButton>(IDC_BTN_OPEN), Qt::LeftButton);  // counter at 0
  QTest::mouseClick(Widget<QAbstractButton>(IDC_BTN_CLEAR), Qt::LeftButton);
  for (const auto& b : batches) Batch(b);
  EXPECT_EQ(Received(), shownOneByOne.back());
  EXPECT_EQ(dlg->m_nRxCount, countOneByOne);
  EXPECT_EQ(dlg->GetDlgItem(IDC_EDIT_RXCOUNT)->GetWindowText(), FormatDecimal(countOneByOne));
  // The twelve batches emptied the area on the way.
  int emptyings = 0;
  for (size_t i = 1; i < shownOneByOne.size(); ++i) {
    if (shownOneByOne[i].size() < shownOneByOne[i - 1].size()) ++emptyings;
  }
  EXPECT_GE(emptyings, 2);
  EXPECT_EQ(LineCount(), LaidOutLines(Area()));
}

// 200 wrapped rows stay, 201 empty the area, whether the 201st row comes
// with the same batch or with the next one.
TEST_F(ReceiveAreaTest, TwoHundredWrappedRowsStayAndTheNextRowEmpties) {
  const std::string line = TwoRowLine();
  std::string hundredLines;
  for (int i = 0; i < 99; ++i) hundredLines += line + "\n";
  hundredLines += line;  // 100 lines of two rows: 200 rows

  Batch(hundredLines);
  ASSERT_EQ(LaidOutLines(Area()), 200);
  EXPECT_EQ(LineCount(), 200);
  EXPECT_FALSE(Received().empty());
  Batch("\n");  // an empty 201st row
  EXPECT_EQ(Received(), u"");

  Batch(hundredLines + "\n");
  EXPECT_EQ(Received(), u"");
}

TEST_F(ReceiveAreaTest, ReceivedTextCanBeSelectedCopiedAndTypedInto) {
  device.Write(std::string("hello device\r\n"));
  ASSERT_TRUE(qvtest::WaitUntil([&] { return dlg->m_nRxCount == 14; }));
  ASSERT_TRUE(qvtest::WaitUntil([&] { return Area()->toPlainText() == "hello device\n"; }, 1000))
      << "the frame shows what came";

  QTest::mouseClick(Area()->viewport(), Qt::LeftButton);
  QTest::keyClick(Area(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(Area(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "hello device\n");

  QTest::keyClick(Area(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(Area(), "typed");
  EXPECT_EQ(Received(), u"hello device\r\ntyped");
  EXPECT_EQ(LineCount(), 2);

  // Screen readers see the area as text with its content.
  QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(Area());
  ASSERT_NE(a11y, nullptr);
  ASSERT_NE(a11y->textInterface(), nullptr);
  EXPECT_EQ(a11y->textInterface()->text(0, a11y->textInterface()->characterCount()),
            "hello device\ntyped");
  EXPECT_TRUE(a11y->state().multiLine);

  // What arrives next goes after the typed text, the caret at its end.
  device.Write(std::string(" more"));
  ASSERT_TRUE(qvtest::WaitUntil([&] { return dlg->m_nRxCount == 19; }));
  EXPECT_EQ(Received(), u"hello device\r\ntyped more");
  EXPECT_TRUE(Area()->textCursor().atEnd());
}

// While frames draw the text themselves (accessibility may be active, no
// assistive tool is in use), whatever an assistive tool reads through the
// area's accessible interface right after a batch includes that batch.
TEST_F(ReceiveAreaTest, AssistiveToolReadsTheAreaWholeRightAfterABatch) {
  const auto listening = detail::MultiLineEdit::s_assistiveToolListens;
  detail::MultiLineEdit::s_assistiveToolListens = [] { return false; };
  auto* edit = qobject_cast<detail::MultiLineEdit*>(Area());
  QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(Area());
  ASSERT_NE(a11y, nullptr);
  QAccessibleTextInterface* text = a11y->textInterface();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(a11y->role(), QAccessible::EditableText);
  EXPECT_TRUE(a11y->state().multiLine);

  struct Read {
    const char* name;
    std::function<QString()> read;
    std::function<QString(const QString& shown)> expected;
  } const reads[] = {
      {"text", [&] { return text->text(0, text->characterCount()); },
       [](const QString& shown) { return shown; }},
      {"value", [&] { return a11y->text(QAccessible::Value); },
       [](const QString& shown) { return shown; }},
      {"character count", [&] { return QString::number(text->characterCount()); },
       [](const QString& shown) { return QString::number(shown.size()); }},
      {"caret", [&] { return QString::number(text->cursorPosition()); },
       [](const QString& shown) { return QString::number(shown.size()); }},
      {"selections", [&] { return QString::number(text->selectionCount()); },
       [](const QString&) { return QString("0"); }},
      {"line at the caret",
       [&] {
         int start = 0, end = 0;
         return text->textAtOffset(text->characterCount() - 1, QAccessible::LineBoundary, &start,
                                   &end);
       },
       [](const QString& shown) { return shown.section(u'\n', -1); }},
  };
  QString shown;  // what the area holds, kept here: reading the area would flush it
  int n = 0;
  for (const Read& r : reads) {
    SCOPED_TRACE(r.name);
    const std::string number = std::to_string(++n);
    Batch("\r\nbatch " + number + " \xC4\xE3");  // 你 in GBK
    shown += QString::fromStdString("\nbatch " + number + " ") + QChar(0x4F60);
    ASSERT_TRUE(edit->DrawsWaitingText()) << "the batch waits for the frame";
    EXPECT_EQ(r.read(), r.expected(shown));
  }
  detail::MultiLineEdit::s_assistiveToolListens = listening;
}

}  // namespace
