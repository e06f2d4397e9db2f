# Debian packages the build needs; sourced by scripts/test, scripts/run and scripts/bench.
TIBBY_PACKAGES="cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libpugixml-dev libsqlite3-dev libssl-dev libpng-dev libjpeg-dev
  libcurl4-openssl-dev libbox2d-dev libsdl2-dev libzip-dev libcpp-httplib-dev libvorbis-dev"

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
