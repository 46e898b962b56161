# Sourced by ./play and ./test: makes sure the Debian packages the build
# needs are installed, installing them when run as root.

salvo_packages=(cmake g++ make pkg-config libsdl2-dev libpng-dev googletest libgtest-dev
                libgmock-dev libbenchmark-dev socat xvfb xauth python3 clang libclang-rt-14-dev
                clang-format git desktop-file-utils)

salvo_install_missing() {
    local missing=()
    local package
    for package in "${salvo_packages[@]}" "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    else
        echo "salvo needs these Debian packages: ${missing[*]}" >&2
        echo "Install them with: sudo apt-get install ${missing[*]}" >&2
        exit 1
    fi
}
