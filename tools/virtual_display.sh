# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by scripts that need a virtual X display. start_virtual_display
# WORK_DIR starts Xvfb with its files in WORK_DIR, waits for it, exports
# DISPLAY (and XDG_RUNTIME_DIR when unset) and sets virtual_display_pid; it
# returns 1, with Xvfb's own words on stderr, when the display does not come.
start_virtual_display() {
  local work="$1"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -br 3>"$work/display" 2>"$work/xvfb.log" &
  virtual_display_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  if [ ! -s "$work/display" ]; then
    echo "the virtual display did not start:" >&2
    cat "$work/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$(head -n1 "$work/display")"
  # Qt asks for a private runtime folder, which a bare session may not have.
  export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$work}"
}

# save_display_picture FILE saves the virtual display as a PNG, cut to what
# is drawn on its black background (the program's window).
save_display_picture() {
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmcrop -black 2>/dev/null | pnmtopng >"$1"
}
