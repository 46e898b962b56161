# Sourced by ./play and ./test: makes sure the Debian packages a command
# needs are installed, installing them when run as root.
#
#   salvo_install_missing play   what building and playing the game needs
#   salvo_install_missing test   that and what the tests, the benchmarks,
#                                the fuzz targets and the package check need
#
# Further arguments name packages that one script needs besides its list.

salvo_play_packages=(cmake g++ make pkg-config gettext libsdl2-dev libx11-dev libpng-dev)
salvo_test_packages=("${salvo_play_packages[@]}" googletest libgtest-dev libgmock-dev
                     libbenchmark-dev socat xvfb xauth python3 clang libclang-rt-14-dev
                     clang-format git dpkg-dev lintian appstream desktop-file-utils libxtst6
                     x11-utils xfonts-base)

salvo_install_missing() {
    local wanted
    case "${1:-}" in
        play) wanted=("${salvo_play_packages[@]}") ;;
        test) wanted=("${salvo_test_packages[@]}") ;;
        *) echo "salvo_install_missing: play or test, not '${1:-}'" >&2; exit 2 ;;
    esac
    shift
    wanted+=("$@")
    local missing=()
    local package
    for package in "${wanted[@]}"; do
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
