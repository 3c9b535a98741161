# Sourced by run.sh, test.sh, bench.sh and fuzz.sh: installs the Debian packages named, only
# those not yet installed, so a second run on a ready machine costs nothing.
qo_install_packages() {
    local missing=()
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What every build needs: compiler, CMake, Ninja, ccache, GoogleTest and Google Benchmark; Qt 6
# Widgets (with the GL headers its CMake files ask for) for the window, and Xvfb for screenshots.
QO_BUILD_PACKAGES=(g++ cmake ninja-build ccache pkg-config libgtest-dev libgmock-dev libbenchmark-dev libjpeg-dev
                   qt6-base-dev libgl-dev xvfb xauth)

# Configures and builds the test configuration (sanitizers on) in build/, the one build that
# run.sh and test.sh share so nothing is compiled twice.
qo_build_tests() {
    qo_install_packages "${QO_BUILD_PACKAGES[@]}"
    export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQO_SANITIZE=ON -DQO_BUILD_TESTS=ON >/dev/null
    cmake --build build
}
