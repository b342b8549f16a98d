# Shared by the scripts: where the build goes and how it is configured.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${KAVORIND_JOBS:-$(nproc 2>/dev/null || echo 2)}

launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    # Paths inside the checkout count relative to it, so two checkouts share the cache.
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
fi

# configure_and_build <build dir> <cmake options...>
configure_and_build() {
    local dir=$1
    shift
    cmake -S "$root" -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}
