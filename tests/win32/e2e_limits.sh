# A dearchiver that never ends is ended at TIMELIMIT: the run goes on with the next
# archive, and the one it hung on gets no entry, as when its dearchiver cannot start.
. "$(dirname "$0")/lib.bash"

mkdir -p area tmp src
printf 'Next one\r\n' > src/FILE_ID.DIZ
(cd src && zip -q -X "$ROOT/area/B.ARJ" FILE_ID.DIZ)  # a zip under another extension
echo x > area/A.ZIP
printf '%s\r\n' "TIMELIMIT 2" "TMPDIR tmp\\" "SKIPFILE FILES.BBS" \
  "DEARCHIVER $KELWINW zip \"hang $ROOTW\\hung.txt\"" \
  "DEARCHIVER $KELWINW arj \"run Z:\\usr\\bin\\unzip -o -qq -C -j @File @FDiz -d @tmpDir\"" \
  "[DIZ2BBS]" "$ROOTW\\area\\" > kelmoor.cfg
start=$SECONDS
kel
took=$((SECONDS - start))
equals "hung dearchiver: exit code (an error line)" 1 "$RC"
equals "hung dearchiver: it ran" yes "$([ -e hung.txt ] && echo yes)"
equals "hung dearchiver: the error line names the program, the file and the limit" 1 \
  "$(grep -ci "\[err\] .*kelwin.exe ran past its time limit of 2 s on .*A.ZIP and was ended, file left for a later run\.\." kelmoor.log)"
equals "hung dearchiver: the run took its limit, not more than a few seconds beyond" yes \
  "$([ $took -ge 2 ] && [ $took -lt 12 ] && echo yes || echo "no: $took s")"
equals "hung dearchiver: no entry for its archive, the next one listed" "B.ARJ          Next one" \
  "$(tr -d '\r' < area/files.bbs)"
equals "hung dearchiver: the scratch directories are gone" "" "$(ls -A tmp)"
finish
