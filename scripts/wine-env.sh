# Sourced by the scripts that run Windows programs under Wine. `wine_prefix VAR [UID]`
# makes a fresh Wine prefix (owned by UID when given, for runs as that account), starts
# its server and stores its path in VAR; every prefix made is stopped and removed when the
# sourcing shell exits (this sets its EXIT trap; a script with a trap of its own calls
# wine_prefixes_stop from it). Runs then take WINEPREFIX=<path> and the variables exported
# here; `wine_in_prefix PREFIX UID COMMAND...` runs a command in a prefix as its account.
#
# A server kept running makes each run cost a few hundredths of a second instead of most of
# one. The first program run in a new prefix starts Wine's service processes, which keep the
# caller's output pipes open, so one warm-up run with its output elsewhere comes first.
# Servers are stopped through their prefix, never by killing processes by name.

export WINEDEBUG=-all              # also silences the wrapper's hint about wine32
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer at boot

wine_prefixes=()

# Runs the command in the prefix $1 as the account $2 (the caller's when empty).
wine_in_prefix() {
  local prefix=$1 uid=$2
  shift 2
  if [ -n "$uid" ]; then
    WINEPREFIX=$prefix setpriv --reuid "$uid" --regid "$uid" --clear-groups \
      env HOME="$prefix" "$@"
  else
    WINEPREFIX=$prefix "$@"
  fi
}

wine_prefix() {
  local variable=$1 uid=${2:-} prefix
  prefix=$(mktemp -d "${TMPDIR:-/tmp}/zelqrotum-wine.XXXXXX")
  wine_prefixes+=("$prefix:$uid")
  [ -z "$uid" ] || chown "$uid:$uid" "$prefix"
  wine_in_prefix "$prefix" "$uid" wine wineboot --init </dev/null >/dev/null 2>&1
  wine_in_prefix "$prefix" "$uid" wineserver -w
  wine_in_prefix "$prefix" "$uid" wineserver -p
  wine_in_prefix "$prefix" "$uid" wine cmd /c exit 0 </dev/null >/dev/null 2>&1
  printf -v "$variable" %s "$prefix"
}

wine_prefixes_stop() {
  local entry
  for entry in "${wine_prefixes[@]}"; do
    wine_in_prefix "${entry%:*}" "${entry##*:}" wineserver -k 2>/dev/null || true
    wine_in_prefix "${entry%:*}" "${entry##*:}" wineserver -w 2>/dev/null || true
    rm -rf "${entry%:*}"
  done
  wine_prefixes=()
}
trap wine_prefixes_stop EXIT
