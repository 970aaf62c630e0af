#!/usr/bin/env bash
# Installs, with apt-get, whatever Debian packages the build, the tests and the program need and
# this machine lacks. Runs as root, or through sudo when that is available.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config clang-format ccache
  libgtest-dev libbenchmark-dev
  qt6-base-dev libqcustomplot-dev qt6-multimedia-dev libfreexl-dev libzip-dev libexpat1-dev
  fonts-dejavu-core xvfb xauth
  libopenmpi-dev openmpi-bin  # tesmar-batch under mpirun
  python3-xlwt python3-openpyxl python3-odf  # tools/make_sheets.py and bench_sheet's .xls
  pybind11-dev python3-dev python3-numpy python3-pytest  # the tesmar Python module and its tests
  python3-nbconvert python3-ipykernel python3-matplotlib  # examples/tour.ipynb, run by the tests
  python3-pandas  # to_pandas is tested where pandas is installed
  libfftw3-dev  # the Fourier transforms of the surrogates
  clang libclang-rt-dev llvm zlib1g-dev  # tools/check-sanitizers.sh, tools/fuzz.sh
  # Manual pages, the Debian package and its checks (tests/package/check-package.sh).
  help2man dpkg-dev desktop-file-utils appstream lintian bash-completion
  librsvg2-bin  # tools/make-icons.sh: the PNG icons from the SVG
  # The import path (sound, MATLAB files, biomedical recordings) and the tools its tests make
  # their files with.
  libsndfile1-dev libmatio-dev libbiosig-dev zlib1g-dev  # zlib: checking compressed .mat files
  sox libsox-fmt-all python3-scipy python3-h5py biosig-tools  # save2gdf: BDF and GDF files
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root (or sudo) to install: ${missing[*]}" >&2; exit 1; }
  sudo=sudo
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
