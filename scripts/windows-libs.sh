#!/usr/bin/env bash
# Cross-builds the Windows program's libraries with MinGW-w64, as static libraries with
# pkg-config modules, from Debian 12's source packages of the versions the Linux build uses.
#
#   scripts/windows-libs.sh [--check]
#
# The last line of standard output is the prefix: include/, lib/ (static libraries, pkg-config
# modules whose paths are relative to themselves: PKG_CONFIG_LIBDIR=<prefix>/lib/pkgconfig),
# share/, versions.txt. The prefix is a folder of the user's cache,
# ${XDG_CACHE_HOME:-~/.cache}/zelk-windows-libs/<key>, where the key is a hash of the versions
# (read with dpkg-query) and of the files of the build: a second run, or a run from another
# clone, finds it and builds nothing, without network. Sources, objects and the apt lists are
# in $BUILD/windows-libs (BUILD defaults to <checkout>/build). JOBS sets the build's jobs.
# --check also runs the probe program under Wine (tests/windows/libs_probe.sh).
#
# Every library is configured with the prefix /zelk-libs and installed with DESTDIR, and every
# compile maps the source and build folders to neutral names, so that a program linked with them
# names no folder of this machine.
set -euo pipefail
export LC_ALL=C.UTF-8
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build}
work=$build/windows-libs
jobs=${JOBS:-$(nproc)}
cache=${XDG_CACHE_HOME:-$HOME/.cache}/zelk-windows-libs
host=x86_64-w64-mingw32
neutral=/zelk-libs
check=0
[ "${1:-}" = --check ] && check=1

toolchain=$here/cmake/mingw-toolchain.cmake
patches=$here/scripts/windows-libs
# The files of the build: each is part of the key.
inputs=("$here/scripts/windows-libs.sh" "$toolchain" "$patches"/* "$here/tests/windows/libs_probe.c"
  "$here/tests/windows/libs_probe.sh" "$here/tests/windows/package_check.py")

# Source package of each library, and the installed package whose source version the Linux
# build uses. zlib comes built from Debian's MinGW package.
sources=(
  libffi:libffi8 pcre2:libpcre2-8-0 expat:libexpat1 libpng1.6:libpng16-16
  freetype:libfreetype6 fontconfig:libfontconfig1 pixman:libpixman-1-0 glib2.0:libglib2.0-0
  libjpeg-turbo:libjpeg62-turbo gdk-pixbuf:libgdk-pixbuf-2.0-0 cairo:libcairo2-dev
  qr-code-generator:libqrcodegen1 googletest:libgtest-dev
)
# The tools whose output lands in the libraries.
tools=(libz-mingw-w64-dev gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  binutils-mingw-w64-x86-64 meson cmake)

versions=$(
  for s in "${sources[@]}"; do
    v=$(dpkg-query -W -f='${source:Package} ${source:Version}' "${s#*:}" 2>/dev/null) ||
      { echo "windows-libs: the package ${s#*:} is not installed (its version names the source to build)" >&2; exit 1; }
    [ "${v%% *}" = "${s%%:*}" ] || { echo "windows-libs: ${s#*:} comes from ${v%% *}, not ${s%%:*}" >&2; exit 1; }
    echo "$v"
  done
  dpkg-query -W -f='${Package} ${Version}\n' "${tools[@]}"
)
key=$( { echo "$versions"; sha256sum "${inputs[@]}" | cut -d' ' -f1; } | sha256sum | cut -c1-16)
prefix=$cache/$key

# A complete prefix is only ever renamed into place, so one that exists is whole.
if [ ! -d "$prefix" ]; then
  mkdir -p "$cache"
  exec 9>"$cache/.lock"
  if ! flock -n 9; then
    echo "windows-libs: waiting for another build of the libraries" >&2
    flock 9
  fi
fi
if [ -d "$prefix" ]; then
  echo "windows-libs: $key is built (versions.txt in it lists them); nothing to build" >&2
else
  stage_root=$cache/.tmp-build
  rm -rf "$cache"/.tmp-*
  stage=$stage_root$neutral
  mkdir -p "$stage" "$work"
  log=$work/log
  rm -rf "$log" "$work/obj"
  mkdir -p "$log" "$work/obj"
  total_start=$SECONDS

  # --- The sources: apt with a configuration of its own (the machine's mirror, deb-src) ---
  apt_dir=$work/apt
  mkdir -p "$apt_dir/lists/partial" "$work/src"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$apt_dir/debian.sources"
  else
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$apt_dir/debian.list"
  fi
  apt_opts=(-o Dir::Etc::sourcelist=/dev/null -o Dir::Etc::sourceparts="$apt_dir"
    -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" -o APT::Sandbox::User=root)
  echo "windows-libs: reading the source lists" >&2
  apt-get "${apt_opts[@]}" -qq update >"$log/apt-update.txt" 2>&1 ||
    { cat "$log/apt-update.txt" >&2; exit 1; }

  # fetch NAME VERSION: downloads and unpacks the source package into $work/src/NAME (Debian's
  # patches applied, then ours: scripts/windows-libs/NAME-*.patch). Where that version is not
  # served whole, takes the main suite's version; where that is not either, the upstream
  # tarball alone (say so).
  declare -A built_version=()
  fetch() {
    local name=$1 version=$2 dl=$work/src/dl-$1 dsc=
    mkdir -p "$dl"
    rm -rf "$work/src/$name"
    if (cd "$dl" && apt-get "${apt_opts[@]}" source --download-only "$name=$version" >"$log/fetch-$name.txt" 2>&1); then
      dsc=$dl/${name}_${version#*:}.dsc
      built_version[$name]=$version
    elif (cd "$dl" && apt-get "${apt_opts[@]}" source --download-only "$name/bookworm" >"$log/fetch-$name.txt" 2>&1); then
      version=$(sed -n "s/^Selected version '\(.*\)' .*/\1/p" "$log/fetch-$name.txt")
      dsc=$dl/${name}_${version#*:}.dsc
      built_version[$name]=$version
      echo "windows-libs: $name $2 is not served whole; building the main suite's $version" >&2
    else
      local orig
      orig=$(ls "$dl/${name}_${version%-*}".orig.tar.* 2>/dev/null | grep -v '\.asc$' | head -1) || true
      orig=${orig#*:}
      [ -n "$orig" ] || { cat "$log/fetch-$name.txt" >&2; echo "windows-libs: cannot fetch $name" >&2; exit 1; }
      mkdir -p "$work/src/$name"
      tar -xf "$orig" -C "$work/src/$name" --strip-components=1
      built_version[$name]="${version%-*} (upstream tarball; Debian's changes are not served)"
      echo "windows-libs: Debian's changes to $name $version are not served; building its upstream tarball" >&2
    fi
    if [ -n "$dsc" ]; then
      dpkg-source -x "$dsc" "$work/src/$name" >"$log/unpack-$name.txt" 2>&1 ||
        { cat "$log/unpack-$name.txt" >&2; exit 1; }
    fi
    local p
    for p in "$patches/$name"-*.patch; do
      [ -f "$p" ] || continue
      patch -d "$work/src/$name" -p1 <"$p" >>"$log/unpack-$name.txt" 2>&1 ||
        { cat "$log/unpack-$name.txt" >&2; echo "windows-libs: $p does not apply" >&2; exit 1; }
    done
  }
  while read -r name version; do
    case $name in libz-mingw-w64-dev|gcc-*|g++-*|mingw-*|binutils-*|meson|cmake) continue ;; esac
    fetch "$name" "$version"
  done <<<"$versions"
  echo "sources $((SECONDS - total_start)) s" >"$log/timings.txt"
  echo "windows-libs: fetching and unpacking the sources took $((SECONDS - total_start)) s" >&2

  # --- Flags, the meson cross file ---
  maps="-ffile-prefix-map=$work/src=/zelk-src -ffile-prefix-map=$work/obj=/zelk-build -ffile-prefix-map=$stage=$neutral"
  cflags="-O2 $maps"
  export PKG_CONFIG_LIBDIR=$stage/lib/pkgconfig
  unset PKG_CONFIG_PATH PKG_CONFIG_SYSROOT_DIR
  cross=$work/cross.ini
  cat >"$cross" <<EOF
[binaries]
c = '$host-gcc-posix'
cpp = '$host-g++-posix'
ar = '$host-ar'
strip = '$host-strip'
windres = '$host-windres'
pkgconfig = 'pkg-config'

[properties]
pkg_config_libdir = ['$stage/lib/pkgconfig']

[built-in options]
c_args = ['-O2', '-ffile-prefix-map=$work/src=/zelk-src', '-ffile-prefix-map=$work/obj=/zelk-build', '-ffile-prefix-map=$stage=$neutral', '-I$stage/include']
cpp_args = ['-O2', '-ffile-prefix-map=$work/src=/zelk-src', '-ffile-prefix-map=$work/obj=/zelk-build', '-ffile-prefix-map=$stage=$neutral', '-I$stage/include']
c_link_args = ['-L$stage/lib']
cpp_link_args = ['-L$stage/lib']

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
EOF

  # step NAME COMMAND...: runs one library's build, logs it, times it. The command runs as a job
  # of its own, where -e holds (in a function called as a condition it would not), and installs
  # into a folder of its own, $destdir$neutral, whose pkg-config modules are made relative to
  # themselves (libtool's archives, which name the folder, go) before it joins the staging
  # folder: two builds at once never see each other's half-written files.
  step() {
    local name=$1 start=$SECONDS pc
    shift
    echo "windows-libs: building $name" >&2
    destdir=$work/obj/$name.install
    dest=$destdir$neutral
    rm -rf "$destdir"
    mkdir -p "$dest/lib/pkgconfig" "$dest/include"
    "$@" >"$log/$name.txt" 2>&1 &
    if ! wait $!; then
      tail -40 "$log/$name.txt" >&2
      echo "windows-libs: building $name failed (log: $log/$name.txt)" >&2
      exit 1
    fi
    for pc in "$dest"/lib/pkgconfig/*.pc; do
      [ -f "$pc" ] || continue
      grep -q '^prefix=' "$pc" || sed -i "1i prefix=$neutral" "$pc"
      sed -i -e "s|^prefix=$neutral\$|prefix=\${pcfiledir}/../..|" -e "s|$neutral|\${prefix}|g" "$pc"
    done
    rm -f "$dest"/lib/*.la
    cp -a "$dest/." "$stage/"
    echo "$name $((SECONDS - start)) s" >>"$log/timings.txt"
    echo "windows-libs: $name took $((SECONDS - start)) s" >&2
  }

  # GLib (with GIO and GObject) serves the program only under gdk-pixbuf's loaders, where its
  # speed does not show, and is the longest compile of all: it is optimised at -O1.
  sed "s/'-O2'/'-O1'/g" "$cross" >"$work/cross-O1.ini"

  # Meson: builds and installs only what the install tag "devel" names (libraries, headers,
  # pkg-config modules), not the tools, fuzzers and tests some projects build anyway.
  # MESON_CROSS: another cross file.
  meson_build() {
    local name=$1 src=$2 obj=$work/obj/$1 targets
    shift 2
    meson setup "$obj" "$src" --cross-file "${MESON_CROSS:-$cross}" --prefix "$neutral" --libdir lib \
      --buildtype plain --default-library static --wrap-mode nodownload "$@"
    targets=$(meson introspect --install-plan "$obj" | python3 -c '
import json, os, sys
plan = json.load(sys.stdin).get("targets", {})
print(" ".join(os.path.relpath(f, sys.argv[1]) for f, i in plan.items() if i.get("tag") == "devel"))' "$obj")
    ninja -C "$obj" -j "$jobs" $targets
    DESTDIR=$destdir meson install -C "$obj" --no-rebuild --tags devel
  }
  cmake_build() {
    local name=$1 src=$2 obj=$work/obj/$1
    shift 2
    cmake -S "$src" -B "$obj" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DZELK_WINDOWS_LIBS="$stage" \
      -DCMAKE_INSTALL_PREFIX="$neutral" -DCMAKE_BUILD_TYPE=None \
      -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cflags" -DBUILD_SHARED_LIBS=OFF "$@"
    ninja -C "$obj" -j "$jobs"
    DESTDIR=$destdir ninja -C "$obj" install
  }
  # Autotools: configure runs in the object folder; generated files that Debian's patches made
  # older than their inputs are touched, so make does not run automake. AUTOTOOLS_DIR: the
  # subfolder to build and install (cairo's library without its tests).
  autotools_build() {
    local name=$1 src=$2 obj=$work/obj/$1
    shift 2
    find "$src" \( -name aclocal.m4 -o -name configure -o -name Makefile.in -o -name config.h.in \) -exec touch {} +
    mkdir -p "$obj"
    (cd "$obj" && "$src/configure" --host=$host --prefix="$neutral" --libdir="$neutral/lib" \
      --enable-static --disable-shared CC=$host-gcc-posix CXX=$host-g++-posix \
      CFLAGS="$cflags" CXXFLAGS="$cflags" CPPFLAGS="-I$stage/include" LDFLAGS="-L$stage/lib" "$@")
    make -C "$obj/${AUTOTOOLS_DIR:-}" -j "$jobs"
    make -C "$obj/${AUTOTOOLS_DIR:-}" install DESTDIR="$destdir"
  }

  src=$work/src

  # pc_append MODULE FIELD TEXT: appends TEXT to the field (Libs.private, Cflags...) of a
  # pkg-config module, which must have that field.
  pc_append() {
    local pc=$dest/lib/pkgconfig/$1.pc
    grep -q "^$2:" "$pc"
    sed -i "s|^$2:.*|& $3|" "$pc"
  }

  zlib() {
    local mingw=/usr/$host
    cp "$mingw/include/zlib.h" "$mingw/include/zconf.h" "$dest/include/"
    cp "$mingw/lib/libz.a" "$dest/lib/"
    local v
    v=$(sed -n 's/^Version: //p' "$mingw/lib/pkgconfig/zlib.pc")
    printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\n\nName: zlib\nDescription: zlib compression library\nVersion: %s\nLibs: -L${libdir} -lz\nCflags: -I${includedir}\n' \
      "$neutral" "$v" >"$dest/lib/pkgconfig/zlib.pc"
  }
  step zlib zlib
  built_version[zlib]=$(dpkg-query -W -f='${source:Package} ${source:Version}' libz-mingw-w64-dev)" (Debian's MinGW build)"

  # GLib wants a libintl even with its translations off: the gettext family, answering the
  # message itself.
  intl() {
    mkdir -p "$work/obj/intl"
    cp "$patches/libintl.h" "$dest/include/"
    $host-gcc-posix $cflags -I"$dest/include" -c "$patches/libintl.c" -o "$work/obj/intl/libintl.o"
    $host-ar crs "$dest/lib/libintl.a" "$work/obj/intl/libintl.o"
  }
  step intl intl

  # Two lanes at once, so that one's configure steps (GLib's takes minutes, on one core) overlap
  # the other's compiles; gdk-pixbuf, which needs both, comes last.
  glib_lane() {
    step libffi autotools_build libffi "$src/libffi" --disable-docs --disable-multi-os-directory
    step pcre2 cmake_build pcre2 "$src/pcre2" -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF \
      -DPCRE2_SUPPORT_LIBBZ2=OFF -DPCRE2_SUPPORT_LIBZ=OFF -DPCRE2_SUPPORT_LIBEDIT=OFF \
      -DPCRE2_SUPPORT_LIBREADLINE=OFF -DPCRE2_SUPPORT_UNICODE=ON -DPCRE2_STATIC_CFLAG=-DPCRE2_STATIC
    MESON_CROSS=$work/cross-O1.ini step glib meson_build glib "$src/glib2.0" -Dnls=disabled -Dtests=false -Dinstalled_tests=false \
      -Dman=false -Dgtk_doc=false -Dlibmount=disabled -Dselinux=disabled -Dxattr=false -Dlibelf=disabled \
      -Ddtrace=false -Dsystemtap=false -Dsysprof=disabled -Doss_fuzz=disabled -Dglib_debug=disabled
  }
  cairo_lane() {
    step expat cmake_build expat "$src/expat/expat" -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
      -DEXPAT_BUILD_TESTS=OFF -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=ON
    step libpng cmake_build libpng "$src/libpng1.6" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF \
      -DPNG_TESTS=OFF
    step libjpeg cmake_build libjpeg "$src/libjpeg-turbo" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
      -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF -DWITH_JAVA=OFF
    step freetype meson_build freetype "$src/freetype" -Dzlib=system -Dpng=enabled -Dbzip2=disabled \
      -Dbrotli=disabled -Dharfbuzz=disabled -Dtests=disabled
    step fontconfig meson_build fontconfig "$src/fontconfig" -Ddoc=disabled -Dnls=disabled -Dtests=disabled \
      -Dtools=disabled -Dcache-build=disabled
    step pixman meson_build pixman "$src/pixman" -Dtests=disabled -Dgtk=disabled -Dlibpng=disabled \
      -Dopenmp=disabled
    # cairo's toy font faces take the first font backend of the build: with the Win32 font
    # backend on, that would be GDI's fonts; off, FreeType's with fontconfig, as on Linux.
    cairo() {
      sed -i 's/ -Wp,-D_FORTIFY_SOURCE=2//' "$src/cairo/configure"
      AUTOTOOLS_DIR=src autotools_build cairo "$src/cairo" --enable-win32 --disable-win32-font --enable-ft --enable-fc \
        --enable-png --enable-pdf --enable-ps --enable-svg --disable-xlib --disable-xlib-xrender \
        --disable-xcb --disable-quartz --disable-gobject --disable-script --disable-interpreter \
        --disable-trace --disable-symbol-lookup --disable-valgrind --disable-gtk-doc --disable-full-testing
      # The Win32 surface's libraries, which configure names in libtool's archive only.
      pc_append cairo Libs.private "-lgdi32 -lmsimg32"
    }
    step cairo cairo
    qrcodegen() {
      local obj=$work/obj/qrcodegen
      cp -r "$src/qr-code-generator/c" "$obj"
      make -C "$obj" libqrcodegen.a CC=$host-gcc-posix AR=$host-ar CFLAGS="-std=c99 $cflags"
      mkdir -p "$dest/include/qrcodegen"
      cp "$obj/qrcodegen.h" "$dest/include/qrcodegen/"
      cp "$obj/libqrcodegen.a" "$dest/lib/"
      printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include/qrcodegen\n\nName: qrcodegen\nDescription: QR Code generator library - C version\nVersion: %s\nLibs: -L${libdir} -lqrcodegen\nCflags: -I${includedir}\n' \
        "$neutral" "$(sed -n 's/^qr-code-generator \(.*\)-[^-]*$/\1/p' <<<"$versions")" >"$dest/lib/pkgconfig/qrcodegen.pc"
    }
    step qrcodegen qrcodegen
    # Windows' own threads (a test linking gtest by name then agrees with it on GTEST_HAS_PTHREAD).
    step googletest cmake_build googletest "$src/googletest" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON \
      -Dgtest_build_tests=OFF -Dgmock_build_tests=OFF -Dgtest_disable_pthreads=ON
  }
  glib_lane &
  glib_pid=$!
  cairo_lane &
  cairo_pid=$!
  lanes_ok=1
  wait $glib_pid || lanes_ok=0
  wait $cairo_pid || lanes_ok=0
  [ "$lanes_ok" = 1 ] || exit 1
  gdk_pixbuf() {
    meson_build gdk-pixbuf "$src/gdk-pixbuf" "$@"
    # Its variables (gdk_pixbuf_version...) are declared dllimport without this.
    pc_append gdk-pixbuf-2.0 Cflags -DGDK_PIXBUF_STATIC_COMPILATION
  }
  step gdk-pixbuf gdk_pixbuf -Dpng=enabled -Djpeg=enabled -Dtiff=disabled \
    -Dbuiltin_loaders=png,jpeg,gif,bmp,ico -Dgtk_doc=false -Ddocs=false -Dintrospection=disabled \
    -Dman=false -Dtests=false -Dinstalled_tests=false -Dgio_sniffing=false -Drelocatable=false

  for name in "${!built_version[@]}"; do echo "$name ${built_version[$name]}"; done | sort >"$stage/versions.txt"
  # What a product or a test needs apart from the libraries: nothing of the staging folder.
  rm -rf "$stage/bin" "$stage/man" "$stage/share/man" "$stage/share/doc" "$stage/share/gtk-doc" "$stage/share/locale"
  # The licences of what a program linked with the libraries carries: each library's copyright
  # file (Debian's, else the upstream one), and those of MinGW's runtimes and zlib, which are
  # linked in too. The package of the program ships them (share/licenses); GoogleTest's is not
  # among them, as only the tests link it.
  licences=$stage/share/licenses
  mkdir -p "$licences"
  for name in "${!built_version[@]}"; do
    case $name in googletest | zlib) continue ;; esac  # the tests' alone; zlib's comes with its MinGW package (below)
    for f in "$work/src/$name/debian/copyright" "$work/src/$name/COPYING" "$work/src/$name/LICENSE" \
      "$work/src/$name/LICENSE.txt" "$work/src/$name/Readme.markdown"; do
      if [ -f "$f" ]; then
        cp "$f" "$licences/$name.txt"
        break
      fi
    done
    [ -f "$licences/$name.txt" ] || { echo "windows-libs: no licence found for $name" >&2; exit 1; }
  done
  for p in libz-mingw-w64-dev gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev; do
    cp "/usr/share/doc/$p/copyright" "$licences/$p.txt"
  done
  # Debian's copyright files name the full texts of the common licences by where a Debian
  # system keeps them: those texts go along, and the files name them where they lie beside.
  mkdir -p "$licences/common-licenses"
  for l in $(grep -ohE '/usr/share/common-licenses/[A-Za-z0-9.+-]*[A-Za-z0-9+]' "$licences"/*.txt | sort -u); do
    [ -f "$l" ] || { echo "windows-libs: $l is named by a licence but missing" >&2; exit 1; }
    cp -L "$l" "$licences/common-licenses/"
  done
  sed -i 's|/usr/share/common-licenses/|common-licenses/|g' "$licences"/*.txt

  "$here/tests/windows/libs_probe.sh" --static "$stage" "$work/probe" >&2

  mv "$stage" "$prefix"
  rm -rf "$stage_root"
  echo "all $((SECONDS - total_start)) s" >>"$log/timings.txt"
  sed 's/^/windows-libs: /' "$log/timings.txt" >&2
fi

if [ "$check" = 1 ]; then
  "$here/tests/windows/libs_probe.sh" --run "$prefix" "$work/probe" >&2
fi
echo "$prefix"
