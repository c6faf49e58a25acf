#!/usr/bin/env bash
# Runs the examples of the README and of the pages in docs/ as a reader would
# copy them: every fenced block whose info string is the language alone
# (```sh, ```c, ```python, ```js); a block marked ```sh no-test (a printer, a
# network, root, or the CI itself) is shown, not run.
#
#   run_examples.sh LANG FILE...
#
#   sh      a page's blocks in order, as one bash script (set -euo pipefail),
#           in a fresh folder; `kivbcd` comes from the PATH.
#   python  a page's blocks in order, as one script, run by $PYTHON (python3),
#           in a fresh folder.
#   c       each block a program: compiled with $CC $CFLAGS, linked with
#           $LIBS, and run; it must exit with 0.
#   js      each block an ES module, run by $NODE (node) in a folder where
#           `import ... from 'kivbcd'` finds the package at $KIVBCD_JS_PACKAGE.
#
# Fails when a block fails (naming the page and the block's first line) and
# when the files hold no block of LANG at all, so that a renamed fence cannot
# leave the examples untested.
set -euo pipefail

lang=${1:?usage: run_examples.sh sh|c|python|js FILE...}
shift
[ $# -gt 0 ] || { echo "run_examples.sh: no files" >&2; exit 2; }
case $lang in sh | c | python | js) ;; *) echo "run_examples.sh: unknown language $lang" >&2; exit 2 ;; esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Writes each block of $lang in $1 to $2/NNNN-LINE (its first line's number),
# without the indentation of its fence (blocks inside list items).
extract() {
    awk -v lang="$lang" -v out="$2" '
        !inside && match($0, /^ *```/) {
            indent = RLENGTH - 3
            info = substr($0, RLENGTH + 1)
            sub(/[ \t]+$/, "", info)
            inside = 1
            if (info == lang) { n++; file = sprintf("%s/%04d-%d", out, n, NR + 1) } else file = ""
            next
        }
        inside && $0 ~ /^ *```[ \t]*$/ { inside = 0; file = ""; next }
        inside && file != "" { print substr($0, indent + 1) > file }
    ' "$1"
}

total=0
failed=0
for page in "$@"; do
    name=$(basename "$page")
    blocks=$work/blocks/$name
    mkdir -p "$blocks"
    extract "$page" "$blocks"
    mapfile -t files < <(find "$blocks" -type f | sort)
    [ ${#files[@]} -gt 0 ] || continue
    total=$((total + ${#files[@]}))
    run=$work/run/$name
    mkdir -p "$run"
    case $lang in
    sh | python)
        script=$run/examples
        : >"$script"
        for f in "${files[@]}"; do cat "$f" >>"$script"; done
        if [ "$lang" = sh ]; then
            (cd "$run" && bash -euo pipefail "$script" >"$run/log" 2>&1) ||
                { echo "$page: its $lang examples failed:" >&2; cat "$run/log" >&2; failed=1; }
        else
            (cd "$run" && "${PYTHON:-python3}" "$script" >"$run/log" 2>&1) ||
                { echo "$page: its $lang examples failed:" >&2; cat "$run/log" >&2; failed=1; }
        fi
        ;;
    c)
        for f in "${files[@]}"; do
            line=${f##*-}
            # shellcheck disable=SC2086 # CFLAGS and LIBS are lists of words
            if ! ${CC:-cc} ${CFLAGS:-} -x c "$f" -x none -o "$f.exe" ${LIBS:-} >"$f.log" 2>&1 ||
                ! (cd "$run" && "$f.exe") >>"$f.log" 2>&1; then
                echo "$page:$line: the C example failed:" >&2
                cat "$f.log" >&2
                failed=1
            fi
        done
        ;;
    js)
        : "${KIVBCD_JS_PACKAGE:?set it to the folder of the built npm package (js)}"
        mkdir -p "$run/node_modules"
        ln -sfn "$(cd "$KIVBCD_JS_PACKAGE" && pwd)" "$run/node_modules/kivbcd"
        for f in "${files[@]}"; do
            line=${f##*-}
            cp "$f" "$run/example-$line.mjs"
            (cd "$run" && "${NODE:-node}" "example-$line.mjs") >"$f.log" 2>&1 ||
                { echo "$page:$line: the JavaScript example failed:" >&2; cat "$f.log" >&2; failed=1; }
        done
        ;;
    esac
done

if [ "$total" -eq 0 ]; then
    echo "run_examples.sh: no \`\`\`$lang block in $*" >&2
    exit 1
fi
[ "$failed" -eq 0 ] || exit 1
echo "the $lang examples of $* passed"
