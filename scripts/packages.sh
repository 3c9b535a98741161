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
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "QO-Tally needs these Debian packages, which are not installed:" >&2
            echo "    ${missing[*]}" >&2
            echo "Install them as root, then run this again:" >&2
            echo "    apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
            return 1
        fi
        sudo="sudo"
    fi
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What building and running the program needs: compiler, CMake, Ninja, ccache; Qt 6 Widgets
# (with the GL headers its CMake files ask for) and Qt's SVG support for the icons; the Liberation
# fonts, metric twins of the fonts reports name, so pages print the same everywhere; libzip for
# the dictionary archive and spreadsheet files, libxml2 for the spreadsheets' XML, and the British
# word list the dictionary is built from.
QO_APP_PACKAGES=(g++ cmake ninja-build ccache pkg-config qt6-base-dev libgl-dev qt6-svg-dev libjpeg-dev
                 fonts-liberation2 libzip-dev libxml2-dev wbritish)
# The Debian package: the program's packages with the packaging tools (dpkg-shlibdeps works out
# the dependencies), lintian and appstreamcli to check the package and its AppStream data, and
# for the install test the freedesktop tools whose triggers register the MIME type and the
# desktop entry, and xdg-mime to ask which program opens a markbook.
QO_PACKAGE_PACKAGES=("${QO_APP_PACKAGES[@]}" dpkg-dev lintian appstream desktop-file-utils
                     shared-mime-info xdg-utils)

# Every build: the above with GoogleTest and Google Benchmark, Xvfb for the tests that need an X
# server, the packaging tools (test.sh builds, installs and checks the package), xmllint for the
# MIME package, pdftoppm to look at printed pages, and the CUPS server and its admin tools, with
# which the printing test runs a private print queue of its own.
QO_BUILD_PACKAGES=("${QO_PACKAGE_PACKAGES[@]}" libgtest-dev libgmock-dev libbenchmark-dev xvfb
                   xauth libxml2-utils poppler-utils cups-daemon cups-client)

# The benchmarks: the above with the profilers that tell where a benchmark's time goes (perf
# for samples and counters, strace for the system calls).
QO_BENCH_PACKAGES=("${QO_BUILD_PACKAGES[@]}" linux-perf strace)

# ccache keeps compilations under ~/.cache; paths below the project folder count relative to it,
# so another clone of the project reuses them.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"

# Configures and builds the test configuration (sanitizers on, warnings as errors) in build/.
qo_build_tests() {
    qo_install_packages "${QO_BUILD_PACKAGES[@]}"
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQO_SANITIZE=ON -DQO_BUILD_TESTS=ON \
        -DQO_WERROR=ON >/dev/null
    cmake --build build
}

# Configures the optimised build in build-release/, the tree run.sh and bench.sh share; extra
# arguments go to CMake. Options not named keep their cached values, so run.sh leaves the
# benchmarks of a tree bench.sh configured in place.
qo_configure_release() {
    cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQO_BUILD_TESTS=OFF "$@" \
        >/dev/null
}
