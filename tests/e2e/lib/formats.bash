# Archives of every format the sample configurations serve, and the check that
# runs kelmoor with one format's DEARCHIVER and ARCHIVER lines on them.
# Sourced after common.bash.
. "$(dirname "${BASH_SOURCE[0]}")/mklzh.bash"
. "$(dirname "${BASH_SOURCE[0]}")/mkrar.bash"
. "$(dirname "${BASH_SOURCE[0]}")/mkzoo.bash"

# make_<kind> ARCHIVE DIZ_FORMAT [MEMBER]: an archive holding payload.txt and,
# unless the format is "-", a description made by printf from the format,
# stored as MEMBER (default FILE_ID.DIZ). The archive is made in a source
# directory by the format's own tool, or written by our generator.
src_with() { # src_with DIZ_FORMAT MEMBER: a source directory, in $SRC; its files in FILES
  SRC=$(mktemp -d "$ROOT/.src.XXXXXX")
  echo payload > "$SRC/payload.txt"
  FILES=(payload.txt)
  if [ "$1" != - ]; then printf -- "$1" > "$SRC/$2"; FILES+=("$2"); fi
}
made_by() { # made_by ARCHIVE BUILT_NAME COMMAND...: runs COMMAND FILES... in SRC
  local archive=$1 built=$2; shift 2
  ( cd "$SRC" && "$@" "${FILES[@]}" > /dev/null 2>&1 )
  mv "$SRC/$built" "$archive"; rm -rf "$SRC"
}
made_here() { # made_here ARCHIVE GENERATOR: GENERATOR OUT FILE... in SRC
  ( cd "$SRC" && "$2" out "${FILES[@]}" ); mv "$SRC/out" "$1"; rm -rf "$SRC"
}
make_zip() { src_with "$2" "${3:-FILE_ID.DIZ}"; made_by "$1" out.zip zip -q -X out.zip; }
make_7z() { src_with "$2" "${3:-FILE_ID.DIZ}"; made_by "$1" out.7z 7z a -bso0 -bsp0 out.7z; }
make_arj() { src_with "$2" "${3:-FILE_ID.DIZ}"; made_by "$1" out.arj arj a -y -i out.arj; }
make_arc() { src_with "$2" "${3:-FILE_ID.DIZ}"; made_by "$1" out.arc arc a out.arc; }
make_pak() { src_with "$2" "${3:-FILE_ID.DIZ}"; made_by "$1" out.pak arc a out.pak; }
make_tar() { src_with "$2" "${3:-FILE_ID.DIZ}"; made_by "$1" out.tar tar cf out.tar; }
make_lzh() { src_with "$2" "${3:-FILE_ID.DIZ}"; made_here "$1" mklzh; }
make_rar() { src_with "$2" "${3:-FILE_ID.DIZ}"; made_here "$1" mkrar; }
make_zoo() { src_with "$2" "${3:-FILE_ID.DIZ}"; made_here "$1" mkzoo; }

# read_diz KIND ARCHIVE: the description member (any letter case) that an
# ARCHIVER added, as a reader other than kelmoor's lines sees it: every member
# is extracted into a scratch directory and the one named FILE_ID.DIZ shown.
read_diz() {
  local kind=$1 archive=$2 t
  case $archive in /*) ;; *) archive=$PWD/$archive ;; esac
  t=$(mktemp -d "$ROOT/.x.XXXXXX")
  ( cd "$t" && case $kind in
      zip) unzip -qq "$archive" ;;
      7z) 7z x -y -bso0 -bsp0 "$archive" ;;
      arj) arj x -y "$archive" ;;
      arc|pak) nomarch "$archive" ;;
      lzh) lhasa xq "$archive" ;;
    esac > /dev/null 2>&1 )
  find "$t" -maxdepth 1 -iname file_id.diz -exec cat {} + 2> /dev/null
  rm -rf "$t"
}

# check_line KIND EXT DEARCHIVER ARCHIVER EXTRA MEMBERS LEFT: kelmoor with the
# DEARCHIVER line (and EXTRA, "^" between lines) imports the description of
# an archive whose member has each of the names MEMBERS (blank-separated)
# and gives the default to one without; with the ARCHIVER line ("-": none)
# too, BBS2DIZ skips an archive holding a description under the last of the
# names and adds the listed one to another. No program leaves a file in the
# area, but for the names LEFT that the ARCHIVER is known to leave.
check_line() {
  local kind=$1 ext=$2 dearc=$3 arc=$4 extra=$5 members=($6) left=($7) label d i m a=A.$2 b=B.$2
  local conf=() dirs=() logs=()
  dearc=$(from_source "$dearc"); arc=$(from_source "$arc")
  [ -n "$extra" ] && IFS='^' read -r -a conf <<< "$extra"
  pad() { printf '%-14s' "$1"; }

  label="$kind ${dearc%% \"*}"
  d=$(fresh "$kind-d2b"); mkdir -p "$d/tmp" "$d/b"
  for i in "${!members[@]}"; do
    m=${members[i]}; mkdir "$d/a$i"; dirs+=("a$i/")
    "make_$kind" "$d/a$i/$a" 'Desc one\r\n\r\nDesc two\r\n' "$m"
    logs+=("[T] [-] -> Parsing a$i/" "[T] [-] -> Searching for desc of $a - ok")
  done
  "make_$kind" "$d/b/$b" -
  cfg "$d" "TMPDIR tmp/" "$dearc" "SKIPFILE files.bbs" "DESCNOFOUND No description" "${conf[@]}" \
    "[DIZ2BBS]" "${dirs[@]}" "b/"
  run "$d"
  rc_is "$label DIZ2BBS" 0
  for i in "${!members[@]}"; do
    same_text "$label DIZ2BBS: described as ${members[i]}" \
      "$(pad "$a") Desc one"$'\r\n'"$(pad '')"$'\r\n'"$(pad '')Desc two"$'\r\n' "$d/a$i/files.bbs"
    area_holds "$label DIZ2BBS" "$d/a$i" "$a" files.bbs
  done
  same_text "$label DIZ2BBS: default" "$(pad "$b")No description"$'\r\n' "$d/b/files.bbs"
  log_is "$label DIZ2BBS" "$d" "$NEW" "$START" "${logs[@]}" \
    "[T] [-] -> Parsing b/" "[T] [-] -> Searching for desc of $b - not found, using default description" "$END" ""
  check "$label DIZ2BBS: scratch emptied" test -z "$(ls -A "$d/tmp")"

  [ "$arc" = - ] && return 0
  label="$kind ${arc%% \"*}"
  d=$(fresh "$kind-b2d"); mkdir -p "$d/tmp" "$d/a"
  "make_$kind" "$d/a/$a" 'Had one\r\n' "${members[-1]}"
  "make_$kind" "$d/a/$b" -
  cp "$d/a/$a" "$ROOT/.before"
  printf '%s\r\n' "$(pad "$a") Listed A" "$(pad "$b") [3] Listed B" "$(pad '')second line" > "$d/a/FILES.BBS"
  cfg "$d" "TMPDIR tmp/" "$dearc" "$arc" "${conf[@]}"
  run "$d" a/ -BBS2DIZ
  rc_is "$label BBS2DIZ" 0
  same "$label BBS2DIZ: described archive unchanged" "$ROOT/.before" "$d/a/$a"
  read_diz "$kind" "$d/a/$b" > "$ROOT/.got"
  same_text "$label BBS2DIZ: description added" $' Listed B\r\n second line\r\n' "$ROOT/.got"
  log_sorted_is "$label BBS2DIZ" "$d" "$NEW" "$START" "[T] [-] -> Parsing a/" \
    "[T] [-] -> searching for desc of a/$a ....skip" \
    "[T] [-] -> searching for desc of a/$b, adding desctiption" \
    "[T] [-] -> searching for desc of a/FILES.BBS" "$END" ""
  check "$label BBS2DIZ: scratch emptied" test -z "$(ls -A "$d/tmp")"
  area_holds "$label BBS2DIZ" "$d/a" "$a" "$b" FILES.BBS "${left[@]}"
}

# area_holds LABEL DIR NAME...: DIR holds these files and no others.
area_holds() {
  local label=$1 dir=$2; shift 2
  printf '%s\n' "$@" | LC_ALL=C sort > "$ROOT/.want-names"
  ( cd "$dir" && LC_ALL=C ls -A ) > "$ROOT/.names"
  same "$label: no file left in the area" "$ROOT/.want-names" "$ROOT/.names"
}

# check_rows: check_line for each row read from standard input:
# kind | extension | DEARCHIVER line | ARCHIVER line | other lines | member names | left behind
check_rows() {
  local kind ext dearc arc extra members left
  while IFS='|' read -r kind ext dearc arc extra members left; do
    [ -z "$kind" ] && continue
    check_line "$kind" "$ext" "$dearc" "$arc" "$extra" "$members" "$left"
  done
}

# from_source LINE: the line with the installed examples' path (of jlha-add)
# turned into this source tree's.
EXAMPLES=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../examples" && pwd)
from_source() { printf '%s\n' "${1//\/usr\/share\/doc\/kelmoor\/examples\//$EXAMPLES/}"; }

START="[T]$BANNER: started.."
NEW='[T] * Made new log file'
END='[T]End..'
