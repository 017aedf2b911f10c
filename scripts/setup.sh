# Sourced by scripts/run, scripts/test and scripts/bench: installs what a fresh Debian 12 machine lacks.
set -euo pipefail

VELMORA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
VELMORA_PACKAGES=(
    build-essential cmake pkg-config
    qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n libgl-dev
    libgpgme-dev libassuan-dev gnupg dirmngr libqrencode-dev zbar-tools openssl
    fonts-dejavu-core clang-format
)

velmora_install_packages() {
    local missing=() pkg
    for pkg in "${VELMORA_PACKAGES[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'ok installed' || missing+=("$pkg")
    done
    ((${#missing[@]})) || return 0
    local sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

# velmora_build DIR BUILD_TYPE [cmake options...]
velmora_build() {
    local dir=$1 type=$2
    shift 2
    cmake -S "$VELMORA_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE="$type" "$@"
    cmake --build "$dir" --parallel "$(nproc)"
}
