# Sourced by the set-up scripts: what they share.

# Installs those of the given Debian packages that are not installed yet,
# as root or through sudo. A package of a foreign architecture (name:i386)
# adds that architecture to dpkg first.
install_missing() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "installing: ${missing[*]}"
    local as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    for p in "${missing[@]}"; do
        case "$p" in
        *:*) dpkg --print-foreign-architectures | grep -qx "${p#*:}" || "${as_root[@]}" dpkg --add-architecture "${p#*:}" ;;
        esac
    done
    "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 \
        install -y -qq --no-install-recommends "${missing[@]}"
}
