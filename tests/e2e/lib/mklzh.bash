# Stored LHA archives for the tests, written byte by byte, as old DOS LHA
# wrote them (header level 0, names as given).
# mklzh ARCHIVE FILE...: a stored (-lh0-) archive of the files.
. "$(dirname "${BASH_SOURCE[0]}")/bytes.bash"
mklzh() {
  local out=$1 f n size crc sum b hdr
  shift
  : > "$out"
  for f in "$@"; do
    n=${f##*/}; size=$(stat -c %s "$f"); crc=$(crc16_arc "$f")
    hdr=$(mktemp)
    { printf -- '-lh0-'; put_le32 "$size"; put_le32 "$size"; put_le32 $(((0x5A << 24) | (0x21 << 16)))
      put_bytes 32 0 ${#n}; printf '%s' "$n"; put_le16 "$crc"; } > "$hdr"
    sum=0; for b in $(od -An -tu1 -v "$hdr"); do sum=$(((sum + b) & 255)); done
    { put_bytes $(stat -c %s "$hdr") $sum; cat "$hdr" "$f"; } >> "$out"
    rm -f "$hdr"
  done
  put_bytes 0 >> "$out"
}
