# Byte-level helpers for the archive fixtures the tests write themselves.
# put_bytes N...: the bytes; put_le16 N, put_le32 N: little-endian words.
put_bytes() { local b; for b in "$@"; do printf "$(printf '\\%03o' $((b & 255)))"; done; }
put_le16() { put_bytes $1 $(($1 >> 8)); }
put_le32() { put_bytes $1 $(($1 >> 8)) $(($1 >> 16)) $(($1 >> 24)); }
# put_zeros N: N zero bytes.
put_zeros() { head -c "$1" /dev/zero; }

# crc16_arc FILE: the CRC-16 of ARC, LHA and ZOO (reflected polynomial 0xA001, start 0).
crc16_arc() {
  local crc=0 b i
  for b in $(od -An -tu1 -v "$1"); do
    crc=$((crc ^ b))
    for i in 1 2 3 4 5 6 7 8; do
      if ((crc & 1)); then crc=$(((crc >> 1) ^ 0xA001)); else crc=$((crc >> 1)); fi
    done
  done
  echo $crc
}
# crc32 FILE: the CRC-32 of ZIP and RAR, taken from the trailer gzip writes.
crc32() { gzip -c < "$1" | tail -c 8 | od -An -tu4 -N4 | tr -d ' '; }

# A fixed stamp for every member: 23 Dec 2026 12:00, in DOS date and time words.
DOS_DATE=$(((46 << 9) | (12 << 5) | 23))
DOS_TIME=$((12 << 11))
