# Every command README shows in its code blocks is run by a test or by CI: each
# is mapped here to the file that runs it and the text by which that file does.
. "$(dirname "$0")/lib/common.bash"
TOP=$(cd "$(dirname "$0")/../.." && pwd)

# The commands of README's indented code blocks (configuration lines and
# listings left out), their trailing comments dropped.
awk '/^    / && (prev ~ /^$/ || prev ~ /^    /) {print} {prev=$0}' "$TOP/README.md" |
  sed -E 's/^    //; s/ +# .*$//' |
  grep -E '^(tools/|examples/|bench/|cmake |ctest |dpkg |apt-get |systemctl |journalctl |kelmoor|cd |sudo |git |[0-9*]+ [0-9*]+ )' \
  > "$ROOT/.commands"
check "README commands found" test "$(wc -l < "$ROOT/.commands")" -ge 10

# Rows: README command @@ file that runs it @@ fixed text that file holds ("-": none
# can, the reason in the third field)
rows() {
  cat <<'ROWS'
tools/install-deps --demo && examples/demo.sh @@ .ci/run @@ tools/install-deps --demo && examples/demo.sh
tools/install-deps && tools/test-all @@ .ci/run @@ tools/install-deps && tools/test-all
cmake --preset native && cmake --build --preset native @@ tools/test-all @@ cmake --preset "$1" >/dev/null && cmake --build --preset "$1"
ctest --preset native @@ tools/test-all @@ ctest --preset "$1"
cmake -S . -B build/release -G Ninja -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release @@ tools/package-check @@ cmake -S . -B build/release -G Ninja -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release
cmake --build build/release && (cd build/release && cpack -G DEB) @@ tools/package-check @@ cmake --build build/release && (cd build/release && cpack -G DEB
dpkg -i build/release/kelmoor_0.1_*.deb @@ tools/package-check @@ $SUDO dpkg -i "$deb"
kelmoor @@ tests/e2e/driver.sh @@ run "$d"
kelmoor /srv/bbs/files/games/ @@ tests/e2e/driver.sh @@ c/|D:c/
kelmoor /srv/bbs/files/games/ -bbs2diz @@ tests/e2e/driver.sh @@ c/ -bbs2diz|B:c/
kelmoor ./-dir/ @@ tests/e2e/exitstatus.sh @@ run "$d" ./-dir/
kelmoor --help @@ tests/e2e/cmdline.sh @@ for opt in --help -h /? --version -V
kelmoor --version @@ tests/e2e/cmdline.sh @@ for opt in --help -h /? --version -V
30 3 * * * bbs cd /srv/bbs && /usr/bin/kelmoor > /dev/null 2>&1 || echo "kelmoor: exit status $?" @@ tests/package/nightly.sh @@ cron_run
systemctl daemon-reload && systemctl enable --now kelmoor.timer @@ - @@ no systemd runs here; tests/package/nightly.sh verifies the units
ROWS
}
while IFS= read -r command; do
  row=$(rows | awk -F' @@ ' -v c="$command" '$1 == c')
  if [ -z "$row" ]; then fail "README command not mapped to what runs it: $command"; continue; fi
  rest=${row#* @@ }
  file=${rest%% @@ *}
  text=${rest#* @@ }
  [ "$file" = - ] && continue
  check "README's '$command' is run by $file" grep -qF -- "$text" "$TOP/$file"
done < "$ROOT/.commands"
finish
