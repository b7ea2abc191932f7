// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How received bytes look in the receive area: hexadecimal pairs, or text in
// the ANSI code page with double-byte characters paired across batches.
#include <string>
#include <string_view>

namespace receive {

// The held high byte of a double-byte character. Process-wide and never
// reset: a pair may straddle batches, clearing, hex mode and a reopen.
extern int g_bLeadBytePending;
extern unsigned char g_dbcsPair[3];  // held byte, partner byte, 0

// Appends the display form of byte `b` to `out`.
// Hex: "%02X " (held byte untouched). Text: a byte above 0x80 is held or
// completes the held pair, which is decoded from the code page; any other
// byte is its own character, except NUL and CR, which show nothing (the
// receive area breaks its lines at LF alone, so a CR before LF belongs to
// that break and any other CR is invisible).
void AppendDisplayByte(unsigned char b, bool hexDisplay, std::u16string& out);

// The same for each byte of `bytes` in turn.
void AppendDisplayBytes(std::string_view bytes, bool hexDisplay, std::u16string& out);

}  // namespace receive
