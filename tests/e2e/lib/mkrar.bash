# RAR archives for the tests (the format of RAR 1.5 to 4.x), written byte by
# byte, since Debian's programs only extract RAR.
# mkrar ARCHIVE FILE...: an archive with each file stored (method 0x30).
. "$(dirname "${BASH_SOURCE[0]}")/bytes.bash"
mkrar() {
  local out=$1 f n body
  shift
  body=$(mktemp)
  put_bytes 0x52 0x61 0x72 0x21 0x1A 0x07 0x00 > "$out"   # the marker block
  put_zeros 6 > "$body"; rar_block 0x73 0 "$body" >> "$out"  # archive header
  for f in "$@"; do
    n=${f##*/}
    # packed and unpacked size, host MS-DOS, CRC-32, time, version 2.0, stored,
    # name length, archive attribute, the name
    { put_le32 "$(stat -c %s "$f")"; put_le32 "$(stat -c %s "$f")"; put_bytes 0
      put_le32 "$(crc32 "$f")"; put_le16 $DOS_TIME; put_le16 $DOS_DATE; put_bytes 20 0x30
      put_le16 ${#n}; put_le32 0x20; printf '%s' "$n"; } > "$body"
    rar_block 0x74 0x8000 "$body" >> "$out"
    cat "$f" >> "$out"
  done
  : > "$body"; rar_block 0x7B 0x4000 "$body" >> "$out"     # end of archive
  rm -f "$body"
}
# rar_block TYPE FLAGS BODY: a block: the low half of the CRC-32 of type to
# end, type, flags, size, body.
rar_block() {
  local t; t=$(mktemp)
  { put_bytes $1; put_le16 $2; put_le16 $((7 + $(stat -c %s "$3"))); cat "$3"; } > "$t"
  put_le16 $(($(crc32 "$t") & 0xFFFF)); cat "$t"
  rm -f "$t"
}
