#!/usr/bin/env bash
# Puts the pristine Lua 5.1.5 tarball of Debian's lua5.1 source package into
# the folder given as $1, downloading it only when it is not there yet.
# apt runs on a private source list (deb-src of this machine's own Debian
# suite and mirror) and a private state folder under $1, so the system's
# package lists are never touched. apt checks the archive's signature; the
# tarball's hash is checked here as well.
set -euo pipefail

out="$1"
tarball="lua5.1_5.1.5.orig.tar.gz"
tarball_sha256="2640fc56a795f29d28ef15e13c34a47e223960b0240e8cb0a82d9b0738695333"

have_tarball() {
  [ -f "$1" ] && echo "$tarball_sha256  $1" | sha256sum --check --status
}

have_tarball "$out/$tarball" && exit 0

codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
if [ -z "$codename" ]; then
  echo "fetch-lua-source: /etc/os-release names no Debian suite" >&2
  exit 1
fi

# "URI<TAB>keyring" of the first one-line "deb" entry for the plain suite.
mirror_from_list() {
  sed 's/#.*//' "$1" | awk -v want="$codename" '
    $1 == "deb" {
      i = 2; keyring = ""
      if (substr($2, 1, 1) == "[") {
        opts = ""
        while (i <= NF) { opts = opts " " $i; i++; if ($(i - 1) ~ /\]$/) break }
        gsub(/[][]/, " ", opts)
        n = split(opts, o, " ")
        for (j = 1; j <= n; j++) if (o[j] ~ /^signed-by=\//) keyring = substr(o[j], 11)
      }
      if ($(i + 1) == want) { print $i "\t" keyring; exit }
    }'
}

# The same for a deb822 ".sources" file.
mirror_from_sources() {
  awk -v want="$codename" '
    function flush(  n, s, u, i) {
      if (!found && types ~ /(^| )deb( |$)/ && enabled != "no") {
        n = split(suites, s, " ")
        for (i = 1; i <= n; i++) if (s[i] == want) {
          split(uris, u, " "); print u[1] "\t" keyring; found = 1; break
        }
      }
      types = uris = suites = keyring = enabled = ""
    }
    /^[ \t]*#/ { next }
    /^[ \t]*$/ { flush(); next }
    /^[A-Za-z-]+:/ {
      key = tolower(substr($0, 1, index($0, ":") - 1))
      val = substr($0, index($0, ":") + 1); gsub(/^[ \t]+|[ \t]+$/, "", val)
      if (key == "types") types = val
      else if (key == "uris") uris = val
      else if (key == "suites") suites = val
      else if (key == "enabled") enabled = tolower(val)
      else if (key == "signed-by" && val ~ /^\//) keyring = val
    }
    END { flush() }' "$1"
}

find_mirror() {
  local f found=""
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    case "$f" in
      *.sources) found="$(mirror_from_sources "$f")" ;;
      *) found="$(mirror_from_list "$f")" ;;
    esac
    [ -n "$found" ] && { echo "$found"; return; }
  done
  # No entry for the suite: Debian's own redirector.
  printf 'http://deb.debian.org/debian\t\n'
}

IFS=$'\t' read -r uri keyring <<<"$(find_mirror)"
state="$out/apt"
rm -rf "$state"
mkdir -p "$state/lists/partial" "$state/cache/archives/partial" "$state/download"
if [ -n "$keyring" ]; then
  echo "deb-src [signed-by=$keyring] $uri $codename main" >"$state/sources.list"
else
  echo "deb-src $uri $codename main" >"$state/sources.list"
fi
# The system's update hooks are cleared: they are about its own lists.
cat >"$state/apt.conf" <<CONF
Dir::Etc::SourceList "$state/sources.list";
Dir::Etc::SourceParts "/dev/null";
Dir::State::Lists "$state/lists";
Dir::Cache "$state/cache";
Debug::NoLocking "true";
#clear APT::Update::Post-Invoke;
#clear APT::Update::Post-Invoke-Success;
CONF

echo "fetch-lua-source: lua5.1 from $(cat "$state/sources.list")"
apt-get -c "$state/apt.conf" -q update
(cd "$state/download" && apt-get -c "$state/apt.conf" -q source --download-only lua5.1)

if ! have_tarball "$state/download/$tarball"; then
  echo "fetch-lua-source: $tarball missing or with an unexpected hash" >&2
  exit 1
fi
mv "$state/download/$tarball" "$out/$tarball"
rm -rf "$state"
