# What the scripts share. Sourcing it moves to the project's root.

set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# Installs the packages of scripts/packages.txt that are missing. Without apt it can only name them.
install_packages() {
    local wanted missing=() package as_root=()
    mapfile -t wanted < <(grep -vE '^(#|$)' scripts/packages.txt)

    if ! command -v apt-get >/dev/null; then
        echo "This is not a Debian system. Install what corresponds to: ${wanted[*]}" >&2
        return
    fi
    for package in "${wanted[@]}"; do
        [[ $(dpkg-query -W -f '${db:Status-Status}\n' "$package" 2>/dev/null) == installed* ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0

    echo "Installing: ${missing[*]}"
    ((EUID == 0)) || as_root=(sudo)
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# build <preset> [<target>]
build() {
    install_packages
    cmake --preset "$1" --log-level=WARNING >/dev/null
    cmake --build "build/$1" --target "${2:-all}"
}

# Runs a command without address randomization where that is allowed: the sanitizers of clang 14 cannot map their
# shadow memory under the wider randomization of newer kernels.
run_at_fixed_addresses() {
    if setarch -R true 2>/dev/null; then setarch -R "$@"; else "$@"; fi
}
