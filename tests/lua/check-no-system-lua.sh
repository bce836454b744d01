#!/bin/sh
# Fails when the program given as $1 links a shared Lua library: the
# program's interpreter is its own, with different type numbers.
libs="$(ldd "$1")" || exit 1
if printf '%s\n' "$libs" | grep -i 'liblua'; then
  echo "$1 links a system Lua library" >&2
  exit 1
fi
exit 0
