// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Records the paths a test executable opens, so a test can tell how often a
// file is read. Link open_recorder.cpp into that executable only: it replaces
// open() and openat() (and their 64-bit names) for the whole process and
// passes every call on to the real one.
#include <string>
#include <vector>

namespace qvtest {

// The paths opened since the last call, as the callers passed them, whether
// the open succeeded or not.
std::vector<std::string> TakeOpenedPaths();

}  // namespace qvtest
