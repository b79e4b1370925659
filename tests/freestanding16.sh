#!/bin/bash
# Compiles every core source as freestanding 16-bit code with the DOS config header.
set -eu
top=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cd "$top"
status=0
for src in text/*.cc config/*.cc log/*.cc driver/*.cc bbs2diz/*.cc diz2bbs/*.cc jobs/*.cc platform/files.cc; do
  case $src in *_test.cc) continue ;; esac
  if ! g++ -m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -nostdlib -fno-pie -Os \
       -std=c++17 -I"$top" -I"$top/platform/dos" -c "$top/$src" -o "$out/$(basename "$src").o"; then
    echo "not freestanding: $src"; status=1
  fi
done
[ $status = 0 ] && echo "every core source compiles as freestanding 16-bit code"
exit $status
