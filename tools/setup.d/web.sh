#!/usr/bin/env bash
# Builds the C libraries the web app links (zlib, libmpg123) for WebAssembly from Debian's own
# source packages, once, into a cache folder outside the clone that later runs reuse:
#   $JR_WASM_CACHE (default /var/cache/jokeradio/wasm as root, ~/.cache/jokeradio/wasm else)
#   prefix/include, prefix/lib/libz.a, prefix/lib/libmpg123.a
# Needs emscripten and dpkg-dev (tools/packages/web.txt) and a deb-src entry, which it adds.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
default_cache=/var/cache/jokeradio/wasm
[ "$(id -u)" -eq 0 ] || default_cache="${XDG_CACHE_HOME:-$HOME/.cache}/jokeradio/wasm"
cache="${JR_WASM_CACHE:-$default_cache}"
prefix="$cache/prefix"
stamp="$prefix/.built-v1"
if [ -e "$stamp" ] && [ -s "$prefix/lib/libz.a" ] && [ -s "$prefix/lib/libmpg123.a" ]; then
  exit 0
fi
command -v emcc >/dev/null || { echo "tools/setup.d/web.sh: emcc missing (emscripten)" >&2; exit 1; }
# Debian's node cannot see Debian's JS modules (acorn) unless told where they are.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

# Source packages need a deb-src entry; add one for Debian's main archive if none is there.
if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$codename" | $SUDO tee /etc/apt/sources.list.d/jokeradio-src.sources >/dev/null
  $SUDO apt-get update >/dev/null
fi

mkdir -p "$cache/src" "$prefix/lib" "$prefix/include"
cd "$cache/src"
# The upstream tarballs are what we build; a missing detached signature (.asc) is no fault here,
# apt has already checked the .dsc and the tarballs against the archive's signed index.
for pkg in zlib mpg123; do
  ls ${pkg}_*.orig.tar.* >/dev/null 2>&1 || apt-get source --download-only "$pkg" >/dev/null 2>&1 || true
  ls ${pkg}_*.orig.tar.* >/dev/null 2>&1 || { echo "tools/setup.d/web.sh: cannot fetch the $pkg source" >&2; exit 1; }
done
rm -rf zlib-*/ mpg123-*/
tar xf zlib_*.orig.tar.*
tar xf mpg123_*.orig.tar.*
zsrc="$(ls -d "$cache"/src/zlib-*/ | head -1)"
msrc="$(ls -d "$cache"/src/mpg123-*/ | head -1)"

# zlib: the inflate/deflate core only (no gz* file functions), compiled as it is.
rm -rf "$cache/b-zlib" && mkdir -p "$cache/b-zlib" && cd "$cache/b-zlib"
cp "$zsrc/zconf.h.in" zconf.h
for f in adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil; do
  emcc -O2 -I. -c "$zsrc/$f.c" -o "$f.o"
done
rm -f "$prefix/lib/libz.a"
emar rcs "$prefix/lib/libz.a" ./*.o
cp "$zsrc/zlib.h" zconf.h "$prefix/include/"

# libmpg123 through its CMake port. The port calls check_type_size without including the
# module, and sizes cannot be probed by running a test program here: both are preset.
echo 'include(CheckTypeSize)' >"$cache/typesize.cmake"
rm -rf "$cache/b-mpg123"
emcmake cmake -S "$msrc/ports/cmake" -B "$cache/b-mpg123" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_PROGRAMS=OFF \
  -DBUILD_LIBOUT123=OFF -DCPU=generic_fpu -DCMAKE_PROJECT_INCLUDE="$cache/typesize.cmake" \
  -DHAVE_SIZEOF_LONG=TRUE -DSIZEOF_LONG=4 -DHAVE_SIZEOF_OFF_T=TRUE -DSIZEOF_OFF_T=8 >"$cache/mpg123-configure.log" 2>&1 ||
  { tail -20 "$cache/mpg123-configure.log" >&2; exit 1; }
cmake --build "$cache/b-mpg123" -j "${JR_JOBS:-4}" >"$cache/mpg123-build.log" 2>&1 ||
  { tail -20 "$cache/mpg123-build.log" >&2; exit 1; }
cmake --install "$cache/b-mpg123" >/dev/null
touch "$stamp"
echo "tools/setup.d/web.sh: built zlib and libmpg123 for wasm in $prefix"
