#!/usr/bin/env bash
# Saves a PNG of a whole X display, or of one window: the running application
# under Xvfb, for people to look at.
#   scripts/screenshot.sh OUT.png [WINDOW-ID]      (DISPLAY chooses the display)
set -euo pipefail
out=${1:?usage: screenshot.sh OUT.png [WINDOW-ID]}
if [ $# -ge 2 ]; then target=(-id "$2"); else target=(-root); fi
xwd -silent "${target[@]}" | xwdtopnm 2>/dev/null | pnmtopng > "$out"
