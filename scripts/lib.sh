# Shared by the scripts: where the build goes and how it is configured.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${KAVORIND_JOBS:-$(nproc 2>/dev/null || echo 2)}

launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    # Paths inside the checkout count relative to it, so two checkouts share the cache.
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
fi

# One build folder per configuration, so that going from one script to another rebuilds nothing:
# the tests and the test programs that take pictures build Debug with warnings as errors; the
# application of run and demo (and its screenshot) builds RelWithDebInfo without the tests.
# (build-asan, build-fuzz, build-bench and build-win32 belong to the scripts that use them.)
debug_build="$root/build-debug"
debug_options=(-DCMAKE_BUILD_TYPE=Debug -DKAVORIND_BUILD_BENCH=OFF -DKAVORIND_WERROR=ON)
release_build="$root/build-release"
release_options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVORIND_BUILD_TESTS=OFF
    -DKAVORIND_BUILD_BENCH=OFF)

# configure_and_build <build dir> <cmake options...>
configure_and_build() {
    local dir=$1
    shift
    cmake -S "$root" -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
}
