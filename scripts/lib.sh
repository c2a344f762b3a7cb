# Sourced by the set-up scripts: what they share.

# The set-up steps speak in one line each; what their tools print (apt's
# hundreds of lines, the compiler's) goes to a log, which a script names with
# start_log before its first step.
SETUP_LOG=

# Starts the log of this run at the given path (its folder is made).
start_log() {
    SETUP_LOG=$1
    mkdir -p "$(dirname "$SETUP_LOG")"
    : >"$SETUP_LOG"
}

# Runs a command as one step: says what it does in one line, keeps its output
# in the log and, when it fails, shows the log's last lines and its path.
step() {
    local what=$1 rc=0
    shift
    echo "$what"
    printf '\n== %s\n$ %s\n' "$what" "$*" >>"$SETUP_LOG"
    "$@" >>"$SETUP_LOG" 2>&1 </dev/null || rc=$?
    if [ $rc -ne 0 ]; then
        {
            echo "failed ($rc): $what. The last lines of $SETUP_LOG:"
            tail -n 40 "$SETUP_LOG" | sed 's/^/    /'
            echo "The whole log: $SETUP_LOG"
        } >&2
    fi
    return $rc
}

# Installs those of the given Debian packages that are not installed yet,
# as root or through sudo. A package of a foreign architecture (name:i386)
# adds that architecture to dpkg first.
install_missing() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local as_root=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            # Without sudo only root can install: say how, in one line, and
            # stop before anything is half done.
            local arches=() prepare=""
            for p in "${missing[@]}"; do
                case "$p" in
                *:*) dpkg --print-foreign-architectures | grep -qx "${p#*:}" || arches+=("${p#*:}") ;;
                esac
            done
            for p in $(printf '%s\n' "${arches[@]}" | sort -u); do
                prepare+="dpkg --add-architecture $p && "
            done
            echo "installing needs root, and there is no sudo: run su -c '${prepare}apt-get update && apt-get install --no-install-recommends ${missing[*]}', then this script again" >&2
            exit 1
        fi
        as_root=(sudo)
        # sudo may ask for a password; its prompt goes to the terminal.
        echo "installing needs root: sudo may ask for your password"
        sudo -v
    fi
    for p in "${missing[@]}"; do
        case "$p" in
        *:*) dpkg --print-foreign-architectures | grep -qx "${p#*:}" ||
            step "adding the ${p#*:} architecture to dpkg" "${as_root[@]}" dpkg --add-architecture "${p#*:}" ;;
        esac
    done
    step "updating apt's package lists" "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
    # sudo drops DEBIAN_FRONTEND from the environment; env sets it past sudo.
    local count="${#missing[@]} packages"
    [ ${#missing[@]} -ne 1 ] || count="1 package"
    step "installing $count with apt: ${missing[*]}" \
        "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 \
        install -y -qq --no-install-recommends "${missing[@]}"
}

# The cross builds for Windows, one folder each (build/windows-ARCH), shared by
# scripts/test-windows.sh and scripts/package-windows.sh so that the program
# tested is the program packed: what they need, and how they are made.
windows_arches=(x86_64 i686)
windows_build_packages=(
    cmake ninja-build python3
    mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
    googletest
)

# Configures build/windows-ARCH and builds there: the given targets, or all.
build_windows() {
    local arch=$1 what=$2 dir=build/windows-$1
    shift 2
    local targets=()
    [ $# -eq 0 ] || targets=(--target "$@")
    step "configuring $dir for $arch Windows (cmake, MinGW-w64)" \
        cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-$arch.cmake" \
        -DUDPTESTER_GTEST_SOURCE=/usr/src/googletest ${UDPTESTER_WERROR:+"-DUDPTESTER_WERROR=$UDPTESTER_WERROR"}
    step "building $what in $dir" cmake --build "$dir" --parallel "${targets[@]}"
}

# The programs must run on a bare Windows: no MinGW runtime DLL beside them.
check_static() {
    local arch=$1 exe found=0
    while IFS= read -r -d '' exe; do
        if "$arch-w64-mingw32-objdump" -p "$exe" | grep -iE "DLL Name: *lib(stdc\+\+|gcc|winpthread)"; then
            echo "$exe needs a MinGW runtime DLL" >&2
            found=1
        fi
    done < <(find "build/windows-$arch" -path '*/CMakeFiles' -prune -o -name '*.exe' -print0)
    return $found
}
