// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starts a program as a child whose standard output and error go to files,
// and which dies with the thread that started it.
#include <sys/types.h>

#include <string>

namespace qvtest {

// Starts argv[0] with `argv` and `envp`, its standard output and error
// written to the files `outPath` and `errPath` (created or emptied), and no
// other descriptor of this process. The child is killed (SIGKILL) when the
// thread that started it ends, so a test that crashes or is killed leaves no
// server behind. The child's id, or -1 when it cannot start.
pid_t SpawnWithOutput(char* const argv[], char* const envp[], const std::string& outPath,
                      const std::string& errPath);

}  // namespace qvtest
