# ZOO archives for the tests, written byte by byte, since Debian's programs
# only extract ZOO.
# mkzoo ARCHIVE FILE...: an archive of type-1 directory entries, each file stored.
. "$(dirname "${BASH_SOURCE[0]}")/bytes.bash"
zoo_tag() { put_le32 0xFDC4A7DC; }
mkzoo() {
  local out=$1 f n size pos
  shift
  # text, tag, first entry at 42, its negation, version 2.0, header type 1,
  # no archive comment, no generations
  { printf 'ZOO 2.10 Archive.\032'; put_zeros 2; zoo_tag; put_le32 42; put_le32 $((-42))
    put_bytes 2 0 1; put_le32 0; put_le16 0; put_bytes 0; } > "$out"
  for f in "$@"; do
    n=${f##*/}; size=$(stat -c %s "$f"); pos=$(stat -c %s "$out")
    # tag, type 1, stored, next entry, data offset, date, time, CRC-16,
    # original and stored size, version 1.0, not deleted, no structure,
    # no comment, the 8.3 name in 13 bytes, then the data (51 bytes on)
    { zoo_tag; put_bytes 1 0; put_le32 $((pos + 51 + size)); put_le32 $((pos + 51))
      put_le16 $DOS_DATE; put_le16 $DOS_TIME; put_le16 "$(crc16_arc "$f")"
      put_le32 "$size"; put_le32 "$size"; put_bytes 1 0 0 0; put_le32 0; put_le16 0
      printf '%s' "$n"; put_zeros $((13 - ${#n})); cat "$f"; } >> "$out"
  done
  { zoo_tag; put_bytes 1 0; put_le32 0; put_le32 0; put_zeros 41; } >> "$out"  # the end entry
}
