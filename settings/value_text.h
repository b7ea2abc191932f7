// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the settings file holds values as text: numbers, multi-line texts, and
// ANSI texts cut to a fixed field.
#include <cstddef>
#include <string>
#include <string_view>

namespace settings {

// The two number formats of the file. They give the same text for every
// value; the file's keys keep the format they were written with.
enum class NumberFormat {
  kDecimal,        // "%d"
  kDecimalWidth1,  // "%1d"
};

std::u16string FormatNumber(NumberFormat format, int value);

// A value read as a number, as atoi reads the value's ANSI form: leading
// white space skipped, an optional sign, then the decimal digits up to the
// first other character; no digits give 0. A number beyond the 32-bit range
// gives the nearest end of it.
int ReadNumber(std::u16string_view text);

// A multi-line text as the file stores it: its first line and the number of
// carriage returns in the whole text.
struct StoredLines {
  std::u16string firstLine;  // the text up to its first carriage return; all of it without one
  int lineBreaks = 0;
};
StoredLines SplitLines(std::u16string_view text);

// The text read back: the first line followed by `lineBreaks` CR LF pairs.
// The content edits hold at most `maxLength` units, so no more pairs are
// added than fit that length (only a hand-edited count can ask for more).
std::u16string JoinLines(std::u16string_view firstLine, int lineBreaks, size_t maxLength);

// The text to store for a text value so that reading gives the value back:
// reading drops blanks at a value's ends and a pair of like quotation marks
// enclosing it, so such a value is stored in double quotation marks.
std::u16string QuoteForProfile(std::u16string_view value);

// The longest start of `ansi` (CP936 bytes) of at most `maxBytes` bytes that
// ends on a character boundary: a double-byte character is kept whole or not
// at all.
std::string_view CutAnsiToFit(std::string_view ansi, size_t maxBytes);

}  // namespace settings
