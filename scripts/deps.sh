# Debian packages the build needs, and the configure and build steps the scripts share.
TIBBY_PACKAGES="cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libpugixml-dev libsqlite3-dev libssl-dev libpng-dev libjpeg-dev
  libcurl4-openssl-dev libbox2d-dev libsdl2-dev libzip-dev libcpp-httplib-dev libvorbis-dev ccache"

tibby_install_deps() {
  local missing=()
  for p in $TIBBY_PACKAGES; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
  fi
}

# Build jobs: TIBBY_JOBS, else one per core.
tibby_jobs() {
  echo "${TIBBY_JOBS:-$(nproc)}"
}

# tibby_configure BUILD_DIR CMAKE_ARGS...: quiet unless it fails, then cmake's output is shown.
tibby_configure() {
  local build="$1"; shift
  local log
  log="$(mktemp)"
  [ -f "$build/CMakeCache.txt" ] || echo "configuring ${build#"$root"/} ..." >&2
  if ! cmake -S "$root" -B "$build" -G Ninja "$@" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "configuring $build failed" >&2
    return 1
  fi
  rm -f "$log"
}

# tibby_build BUILD_DIR [TARGET...]: the build tool's progress and the
# compiler's errors go to stderr (one line that updates itself on a terminal).
tibby_build() {
  local build="$1"; shift
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  echo "building in ${build#"$root"/} ..." >&2
  if ! cmake --build "$build" -j "$(tibby_jobs)" "${targets[@]}" >&2; then
    echo "the build in ${build#"$root"/} failed (errors above)" >&2
    return 1
  fi
}
