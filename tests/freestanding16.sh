#!/bin/bash
# Compiles every core source as freestanding 16-bit code with the DOS config header.
# Usage: freestanding16.sh TOP SOURCE...   (the sources as CMakeLists.txt lists them)
set -eu
top=$1
shift
[ $# -gt 0 ] || { echo "no core sources given"; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cd "$top"
status=0
for src in "$@"; do
  if ! g++ -m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -nostdlib -fno-pie -Os \
       -std=c++17 -I"$top" -I"$top/platform/dos" -c "$top/$src" -o "$out/$(echo "$src" | tr / _).o"; then
    echo "not freestanding: $src"; status=1
  fi
done
[ $status = 0 ] && echo "every core source ($#) compiles as freestanding 16-bit code"
exit $status
