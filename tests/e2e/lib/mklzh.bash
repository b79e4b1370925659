# Stored LHA archives for the tests, written byte by byte: lhasa only extracts.
# mklzh ARCHIVE FILE...: a stored (-lh0-, header level 0) LHA archive.
lzh_bytes() { local b; for b in "$@"; do printf "$(printf '\\%03o' $((b & 255)))"; done; }
lzh_le32() { lzh_bytes $1 $(($1 >> 8)) $(($1 >> 16)) $(($1 >> 24)); }
lzh_crc16() {
  local crc=0 b i
  for b in $(od -An -tu1 -v "$1"); do
    crc=$((crc ^ b))
    for i in 1 2 3 4 5 6 7 8; do
      if ((crc & 1)); then crc=$(((crc >> 1) ^ 0xA001)); else crc=$((crc >> 1)); fi
    done
  done
  echo $crc
}
mklzh() {
  local out=$1 f n size crc sum b hdr
  shift
  : > "$out"
  for f in "$@"; do
    n=${f##*/}; size=$(stat -c %s "$f"); crc=$(lzh_crc16 "$f")
    hdr=$(mktemp)
    { printf -- '-lh0-'; lzh_le32 "$size"; lzh_le32 "$size"; lzh_le32 $(((0x5A << 24) | (0x21 << 16)))
      lzh_bytes 32 0 ${#n}; printf '%s' "$n"; lzh_bytes $crc $((crc >> 8)); } > "$hdr"
    sum=0; for b in $(od -An -tu1 -v "$hdr"); do sum=$(((sum + b) & 255)); done
    { lzh_bytes $(stat -c %s "$hdr") $sum; cat "$hdr" "$f"; } >> "$out"
    rm -f "$hdr"
  done
  lzh_bytes 0 >> "$out"
}
