# JOBS n against JOBS 1 over random areas, with the real zip and unzip: both
# directions leave the same lists, the same archive members (names, lengths and
# checksums) and the same log, line for line, once the stamps, the scratch
# directories' names and a run-time error's address are masked and the line that
# says files go one at a time is taken out. The areas hold the
# shapes where the two ways part most easily: a directory named twice in a
# section or in another letter case, two DEARCHIVER and two ARCHIVER lines for
# one extension, a TMPNAME other than DIZNAME, entries with no text, descriptions
# of one empty line, CP866 names, names with blanks, and TMPDIRs near the limit.
# KEL_JOBS_AREAS and KEL_JOBS_SEED choose how many areas and from which seed on.
. "$(dirname "$0")/lib/common.bash"
require zip zip
require unzip unzip

areas=${KEL_JOBS_AREAS:-40}
seed0=${KEL_JOBS_SEED:-1}
cyr=$'\x8f\xe0\xa8\xa2\xa5\xe2'   # CP866
sample_unzip='"-o -qq -C -j @File @FDiz -d @tmpDir"'
sample_zip='"-q -j @File @FDiz"'
long60=$(printf 'L%.0s' $(seq 60))

# pick WORD...: one of the words, in P.
pick() { local words=("$@"); P=${words[RANDOM % $#]}; }

# An archive: payload.txt and the members the seed picks, with a description
# that may be empty or one empty line.
archive() {
  local file=$1 src
  src=$(mktemp -d "$ROOT/.src.XXXXXX")
  echo "payload of $file" > "$src/payload.txt"
  pick '' 'FILE_ID.DIZ' 'file_id.diz' 'FILE_ID.DIZ desc.diz' 'desc.diz' 'File_Id.Diz' 'FILE_ID.DIZ'
  local members=$P m
  for m in $members; do
    pick '' '\r\n' 'One line\r\n' 'Two\r\n  lines\r\n' '\r\n\r\n' "From $m\r\n"
    printf -- "$P" > "$src/$m"
  done
  ( cd "$src" && zip -q -X out.zip payload.txt $members )
  mv "$src/out.zip" "$file"
  rm -rf "$src"
}

# A file name the seed picks, for the n-th file of a directory.
name() {
  pick "A$1.zip" "B$1.ZIP" "C$1.ZIpx" "My file $1.zip" "$cyr$1.zip" "T$1.txt" "${cyr}x $1.ZIP" \
       "$long60$1.zip" "E$1.zi"
  N=$P
}

# The entry of a list for name, appended to LIST: no text (blanks or nothing),
# text, continuation lines.
entry() {
  local n=$1
  [ $((RANDOM % 4)) = 0 ] && n=${n^^}
  pick "$n   " "$n" "$n  Listed $n" "$n  [12] Counted" "$n  First"$'\r\n'"              second"$'\r\n'"               "
  LIST+=$P$'\r\n'
}

# area SEED: the area in $ROOT/p, its configuration lines in CFG (without JOBS).
area() {
  RANDOM=$1
  rm -rf "$ROOT/p"
  mkdir -p "$ROOT/p/tmp"
  local dirs=() d n i
  pick 'd0' 'My dir' "$cyr"
  dirs+=("$P")
  [ $((RANDOM % 2)) = 0 ] && dirs+=('D0')            # a case twin of one of them, or not
  [ $((RANDOM % 3)) = 0 ] && dirs+=('e1')
  for d in "${dirs[@]}"; do
    mkdir -p "$ROOT/p/area/$d"
    LIST=
    n=$((RANDOM % 7))
    for ((i = 0; i < n; i++)); do
      name "$i"
      case $N in
        *.txt) printf 'text %s\r\n' "$i" > "$ROOT/p/area/$d/$N" ;;
        *) if [ $((RANDOM % 9)) = 0 ]; then echo 'no zip' > "$ROOT/p/area/$d/$N"; else archive "$ROOT/p/area/$d/$N"; fi ;;
      esac
      [ $((RANDOM % 3)) != 0 ] && entry "$N"
    done
    [ $((RANDOM % 5)) != 0 ] && printf '%s' "$LIST" > "$ROOT/p/area/$d/FILES.BBS"
  done

  local tmp=tmp/
  if [ $((RANDOM % 3)) = 0 ]; then  # near the limit: 190 to 236 characters
    local long=$long60$long60$long60$long60
    long=${long:0:$((185 + RANDOM % 47))}
    mkdir -p "$ROOT/p/tmp/$long"
    tmp="tmp/$long/"
  fi
  CFG=("TMPDIR $tmp")
  pick '' 'DIZNAME FILE_ID.DIZ' 'DIZNAME desc.diz'
  [ -n "$P" ] && CFG+=("$P")
  pick '' 'TMPNAME desc.diz' 'TMPNAME FILE_ID.DIZ' "TMPNAME ${P#DIZNAME }"
  [ -n "$P" ] && [ "$P" != "TMPNAME " ] && CFG+=("$P")
  [ $((RANDOM % 2)) = 0 ] && CFG+=('DESCNOFOUND No description')
  [ $((RANDOM % 2)) = 0 ] && CFG+=('SKIPFILE files.bbs')
  CFG+=("DEARCHIVER /usr/bin/unzip zip $sample_unzip")
  pick '' "DEARCHIVER /usr/bin/unzip ZIP $sample_unzip" 'DEARCHIVER /usr/bin/unzip zip "-o -qq -j @File @FDiz -d @tmpDir"'
  [ -n "$P" ] && CFG+=("$P")
  CFG+=("ARCHIVER /usr/bin/zip zip $sample_zip")
  [ $((RANDOM % 2)) = 0 ] && CFG+=("ARCHIVER /usr/bin/zip ZIP $sample_zip")
  # Sections: each directory once, some twice, some in another letter case.
  local lines=()
  for d in "${dirs[@]}"; do
    lines+=("area/$d/")
    [ $((RANDOM % 3)) = 0 ] && lines+=("area/$d/")
    [ $((RANDOM % 4)) = 0 ] && lines+=("AREA/${d^^}/")
  done
  CFG+=('[BBS2DIZ]' "${lines[@]}" '[DIZ2BBS]' "${lines[@]}" '[END]')
}

# result JOBS: runs the area's sections on a fresh copy and prints what JOBS keeps.
result() {
  rm -rf "$ROOT/w"
  cp -a "$ROOT/p" "$ROOT/w"
  cfg "$ROOT/w" "JOBS $1" "${CFG[@]}"
  run "$ROOT/w"
  echo "exit $RC"
  local f
  while IFS= read -r -d '' f; do
    echo "== ${f#"$ROOT"/w/}"
    unzip -v "$f" 2> /dev/null | sed -E 's/[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}/(date)/' || md5sum < "$f"
  done < <(find "$ROOT/w/area" "$ROOT/w/tmp" -type f -print0 | LC_ALL=C sort -z)
  echo "== left in tmp"; find "$ROOT/w/tmp" -mindepth 1 -name 'kelmoor.*'
  # The scratch directories have names of their own in every run.
  echo "== log"; masked "$ROOT/w/kelmoor.log" |
    sed -E 's,(kelmoor\.[A-Za-z0-9]{6}/)+,(scratch)/,g; s/(Runtime error [0-9]+ at )[0-9A-F]+/\1(address)/' |
    grep -av '^\[T\]JOBS [0-9]*: .*, one file at a time'$'\r''$'
}

# First the case met in the field: an archive carrying FILE_ID.DIZ whose entry has
# no text, and TMPNAME desc.diz, so that the check never finds a description. One at
# a time adds the list's empty description as file_id.diz beside FILE_ID.DIZ; side by
# side the check's FILE_ID.DIZ in the file's scratch directory took the text, and zip
# was handed a file_id.diz that was not there.
d=$(fresh field)
mkdir -p "$d/area"
mkzip "$d/area/X.ZIpx" 'Own\r\n'
printf 'X.ZIpx   \r\n' > "$d/area/FILES.BBS"
for jobs in 1 4; do
  rm -rf "$ROOT/w"; cp -a "$d" "$ROOT/w"; mkdir "$ROOT/w/tmp"
  cfg "$ROOT/w" "JOBS $jobs" 'TMPDIR tmp/' 'TMPNAME desc.diz' "DEARCHIVER /usr/bin/unzip zip $sample_unzip" \
    "ARCHIVER /usr/bin/zip zip $sample_zip" '[BBS2DIZ]' 'area/' '[END]'
  run "$ROOT/w"
  members "$ROOT/w/area/X.ZIpx" > "$ROOT/members.$jobs"
  unzip -p "$ROOT/w/area/X.ZIpx" file_id.diz > "$ROOT/diz.$jobs" 2> /dev/null
done
same_text "JOBS 1 adds the empty description" $'\r\n' "$ROOT/diz.1"
same "JOBS 4 leaves the members JOBS 1 leaves" "$ROOT/members.1" "$ROOT/members.4"
same "JOBS 4 adds the empty description" "$ROOT/diz.1" "$ROOT/diz.4"

differ=0 fellback=0 started=$SECONDS
for ((seed = seed0; seed < seed0 + areas; seed++)); do
  area "$seed"
  result 1 > "$ROOT/one.txt"
  jobs=$((2 + seed % 7))
  result $jobs > "$ROOT/many.txt"
  grep -q "one file at a time" "$ROOT/w/kelmoor.log" && fellback=$((fellback + 1))
  if ! cmp -s "$ROOT/one.txt" "$ROOT/many.txt"; then
    differ=$((differ + 1))
    fail "seed $seed: JOBS $jobs differs from JOBS 1"
    printf '    %s\n' "${CFG[@]}"
    diff -a "$ROOT/one.txt" "$ROOT/many.txt" | head -30 | sed 's/^/    /'
  fi
  CHECKS=$((CHECKS + 1))
done
echo "$areas areas from seed $seed0: $differ differ, $fellback fell back in part, $((SECONDS - started)) s"
finish
