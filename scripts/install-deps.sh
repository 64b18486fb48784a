#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages.txt that are missing.
# Safe to run again: it touches apt only when something is not installed.
#
# A line may carry "command:NAME": the package is skipped when NAME is already
# on the PATH from elsewhere (npm ships inside the nodejs build some machines
# have, and Debian's npm cannot be installed beside it). A line marked
# "optional" is tried on its own when it cannot be installed with the rest;
# if it still fails the tests that need it skip and say why.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

missing=()
optional=()
while read -r pkg rest; do
    [[ -z "$pkg" || "$pkg" == \#* ]] && continue
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] && continue
    is_optional=0
    skip=0
    for word in $rest; do
        case "$word" in
            command:*) command -v "${word#command:}" >/dev/null 2>&1 && skip=1 ;;
            optional) is_optional=1 ;;
        esac
    done
    ((skip)) && continue
    if ((is_optional)); then optional+=("$pkg"); else missing+=("$pkg"); fi
done < "$here/packages.txt"

((${#missing[@]} + ${#optional[@]} == 0)) && exit 0

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
install() { DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$@"; }

echo "Installing: ${missing[*]} ${optional[*]}"
$sudo apt-get update -qq
if ! install "${missing[@]}" "${optional[@]}"; then
    ((${#missing[@]} == 0)) || install "${missing[@]}"
    for pkg in "${optional[@]}"; do
        install "$pkg" || echo "Optional package $pkg could not be installed; the tests that need it will skip." >&2
    done
fi
