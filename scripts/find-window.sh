# Sourced by the scripts that look for a program's window on the virtual
# display (xdotool).
#
# find_window TEXT
#   Waits (bounded, about a minute) for a window whose title holds TEXT and
#   prints its id; fails when none appears.
find_window() {
  local pattern attempt
  pattern=$(printf '%s' "$1" | sed 's/[][\\.*^$()+?{}|]/\\&/g')
  for attempt in $(seq 1 120); do
    if xdotool search --name "$pattern" 2>/dev/null | head -n1 | grep .; then
      return 0
    fi
    sleep 0.5
  done
  return 1
}
