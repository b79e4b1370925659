# lib.sh — shared by the OS/2 end-to-end scripts: a scratch area known by its
# OS/2 name (Z:\tmp\...), archiver wrappers and checks.
set -u
source "$(dirname "${BASH_SOURCE[0]}")/../require.bash"
require zip zip
require unzip unzip
KELMOOR=$(readlink -f "$1")
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
cd "$T"
export TMPDIR=$T           # what the programs leave there (the stand-in's semaphores) goes with it
W="Z:${T//\//\\}"          # the scratch directory as OS/2 names it
fails=0

# zip and unzip get OS/2 paths (Z:\tmp\x\A.ZIP, or tmp\KEL01234\ relative to the
# current directory) and take them as OS/2 would, without regard to letter case;
# the wrapper hands them the Linux names.
for tool in zip unzip; do
  cat > "$T/${tool}w" <<WRAP
#!/bin/bash
linux() {  # an OS/2 path: each part as stored, the last as written when new
  local p=\$1 out=/ part e n
  if [[ \$p == [Zz]:* ]]; then p=\${p:2}; elif [[ \$p != [\\\\/]* ]]; then out=; fi
  p=\${p//\\\\//}
  IFS=/ read -ra parts <<< "\$p"
  for part in "\${parts[@]}"; do
    [[ -z \$part ]] && continue
    if [[ ! -e \$out\$part ]]; then
      for e in "\$out"* "\$out".*; do
        n=\${e##*/}
        [[ \$n == . || \$n == .. ]] && continue
        if [[ \${n,,} == "\${part,,}" ]]; then part=\$n; break; fi
      done
    fi
    out=\$out\$part/
  done
  printf '%s' "\${out%/}"
}
args=()
for a in "\$@"; do
  [[ \$a == [Zz]:* || \$a == *\\\\* ]] && a=\$(linux "\$a")
  args+=("\$a")
done
exec /usr/bin/$tool "\${args[@]}"
WRAP
  chmod +x "$T/${tool}w"
done

crlf() { printf '%s\r\n' "$@"; }          # lines with the DOS-family line end

expect_eq() {  # what expected got
  if [[ "$2" != "$3" ]]; then
    echo "FAIL: $1"; echo "--- expected"; printf '%s' "$2" | cat -A; echo "--- got"; printf '%s' "$3" | cat -A
    fails=$((fails + 1))
  fi
}
expect_has() {  # what needle haystack
  if [[ "$3" != *"$2"* ]]; then
    echo "FAIL: $1: no"; printf '%s\n' "$2" | cat -A; echo "--- in"; printf '%s' "$3" | cat -A
    fails=$((fails + 1))
  fi
}
finish() { [[ $fails == 0 ]] && echo "ok" || { echo "$fails failure(s)"; exit 1; }; }
