#pragma once
// The application icon (icon resource 128), drawn by the program itself.
#include <QIcon>

namespace platform {

using HICON = QIcon;

// The icon at the usual sizes; drawn once, on first use.
const QIcon& ApplicationIcon();

}  // namespace platform
