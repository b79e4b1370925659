# scratch.sh — the pass's scratch directory on the OS/2 build: a TMPDIR (relative,
# as the line holds it) too long for KELxxxxx\ (9) and file_id.diz (11) behind it
# in 255 characters leaves the directory alone as a path too long, never as a
# TMPDIR that is not there, in both directions; one that fits is used.
source "$(dirname "$0")/lib.sh"

mkdir area src
crlf "Own text" > src/FILE_ID.DIZ
(cd src && zip -q ../area/A.ZIP FILE_ID.DIZ)
for len in 235 236 246 247 248; do
  t=$(printf 'L%.0s' $(seq 99))/$(printf 'M%.0s' $(seq 99))/$(printf 'N%.0s' $(seq $((len - 201))))/
  mkdir -p "$t"
  crlf "TMPDIR ${t//\//\\}" "DEARCHIVER $W\\unzipw zip \"-o -qq -C -j @File @FDiz -d @tmpDir\"" \
    "DESCNOFOUND none" "SKIPFILE files.bbs" > kelmoor.cfg
  for direction in "" -BBS2DIZ; do
    rm -f kelmoor.log area/FILES.BBS
    [ "$direction" = -BBS2DIZ ] && crlf "A.ZIP         Listed" > area/FILES.BBS
    "$KELMOOR" 'area\' $direction > /dev/null
    log=$(cat kelmoor.log)
    if [ $len -le 235 ]; then
      expect_has "TMPDIR of $len characters ${direction:-DIZ2BBS}: the archive looked at" "desc of " "$log"
      expect_eq "TMPDIR of $len characters ${direction:-DIZ2BBS}: not left alone" 0 "$(grep -c 'left alone' <<< "$log")"
      expect_eq "TMPDIR of $len characters ${direction:-DIZ2BBS}: nothing left in it" "" "$(ls -A "$t")"
    else
      expect_has "TMPDIR of $len characters ${direction:-DIZ2BBS}: path too long" \
        '[err] Path too long, directory left alone: area\' "$log"
      expect_eq "TMPDIR of $len characters ${direction:-DIZ2BBS}: no other error line" 1 "$(grep -c '\[err\]' <<< "$log")"
    fi
  done
  rm -rf "${t%%/*}"
done
finish
