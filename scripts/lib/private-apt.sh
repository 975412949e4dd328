# SPDX-License-Identifier: MIT
# Sourced: an apt of our own under a directory, for packages of another
# architecture or sources the host does not build from: its lists and
# downloads are kept there, and the host's apt state is left as it is.
#   private_apt DIR [APT.CONF LINE...]    writes DIR/apt.conf (this
#       machine's sources unless a line says otherwise), exports APT_CONFIG
#       for the apt commands that follow, and reads the package lists
private_apt() {
    local dir=$1
    shift
    mkdir -p "$dir/lists/partial" "$dir/archives/partial"
    {
        echo "Dir::State::Lists \"$dir/lists\";"
        echo "Dir::Cache \"$dir\";"
        echo "APT::Sandbox::User \"$(id -un)\";"
        printf '%s\n' "$@"
    } >"$dir/apt.conf"
    export APT_CONFIG="$dir/apt.conf"
    apt-get update -qq >"$dir/update.log" 2>&1 || {
        cat "$dir/update.log" >&2
        exit 1
    }
}
