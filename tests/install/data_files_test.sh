#!/usr/bin/env bash
# The desktop data as the validators see it, the manual pages as man renders them, and the
# bash completion against the options the program itself reports.
# Usage: data_files_test.sh DATA_DIR TESSOMA_CLI
set -euo pipefail
data=$1 cli=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

desktop-file-validate "$data"/*.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net "$data"/*.metainfo.xml || fail "appstreamcli validate"

for page in "$data"/man/*.1; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page: $warnings"
done

# What the completion offers for a command line; the cursor is on its last word. Its answers
# are read from a here-string, never piped into grep -q: under pipefail a grep that stops at
# its first match makes the printf die of SIGPIPE and the check fail at random.
shopt -s extglob
source "$data/completion/tessoma-cli"
offers() {
  COMP_WORDS=(tessoma-cli "$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _tessoma_cli
  printf '%s\n' "${COMPREPLY[@]}"
}
# Each subcommand and each option of the program's help, and no subcommand it does not have.
subcommands=$("$cli" --help | awk '/^Subcommands:/ { on = 1; next } on && !NF { exit } on { print $1 }' | sort)
[ -n "$subcommands" ] || fail "no subcommands in tessoma-cli --help"
[ "$(offers "" | grep -v '^-' | sort)" = "$subcommands" ] || fail "completion subcommands differ from: $subcommands"
for option in $("$cli" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
  grep -qx -- "$option" <<<"$(offers "-")" || fail "completion lacks $option"
done
for sub in $subcommands; do
  for option in $("$cli" "$sub" --help | sed -n '/^Options:/,/^[A-Z]/p' | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    grep -qx -- "$option" <<<"$(offers "$sub" "-")" || fail "completion of $sub lacks $option"
  done
done
# The same one level down, for the graph commands.
graph_commands=$("$cli" graph --help | awk '/^Subcommands:/ { on = 1; next } on && !NF { exit } on { print $1 }' | sort)
[ -n "$graph_commands" ] || fail "no subcommands in tessoma-cli graph --help"
[ "$(offers graph "" | grep -v '^-' | sort)" = "$graph_commands" ] || fail "completion of graph differs from: $graph_commands"
for sub in $graph_commands; do
  for option in $("$cli" graph "$sub" --help | sed -n '/^Options:/,/^[A-Z]/p' | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
    grep -qx -- "$option" <<<"$(offers graph "$sub" "-")" || fail "completion of graph $sub lacks $option"
  done
done
# After the subcommand the global words are not offered again.
grep -qx devices <<<"$(offers --virtual-camera devices "")" && fail "subcommand offered after the subcommand"
echo "desktop entries, metainfo, manual pages and completion: ok"
