// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application icon (icon resource 128), drawn by the program itself.
#include <QIcon>
#include <QImage>

namespace platform {

using HICON = QIcon;

// The icon at the usual sizes; drawn once, on first use.
const QIcon& ApplicationIcon();

// The icon drawn at `size` × `size` pixels (the install's icon files, too).
QImage DrawApplicationIcon(int size);

}  // namespace platform
