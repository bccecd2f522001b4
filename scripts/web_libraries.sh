#!/usr/bin/env bash
# Builds the browser build's libraries with emcc, static, into one prefix:
#
#     scripts/web_libraries.sh LIBS_DIR [JOBS]
#
# SDL2, SDL2_image, SDL2_mixer, SDL2_ttf, freetype, zlib and pugixml come from Debian's source
# packages (emscripten's own ports download from the network, which we never do at build time).
# The deb-src entries are the machine's own apt sources with their type changed, kept in a
# private apt state under LIBS_DIR, so the system's apt setup is left as it is. Each library is
# rebuilt only when its version or its options change; a second run takes seconds.
set -euo pipefail

mkdir -p "$1"
libs="$(cd "$1" && pwd)"
jobs="${2:-4}"
prefix="$libs/prefix"
apt="$libs/apt"
mkdir -p "$libs/src" "$libs/build" "$libs/stamps" "$prefix" "$apt/lists/partial" \
    "$apt/cache/archives/partial"
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# On stderr: fetchSource hands its folder back on stdout.
say() { echo "web libraries: $*" >&2; }

# --- the sources --------------------------------------------------------------------------

# Debian's sources file (deb822 or one-line form), with every binary entry made a source one.
writeSourceEntries() {
    local out="$apt/sources.sources" listOut="$apt/sources.list" found=0
    : >"$out"
    : >"$listOut"
    for file in /etc/apt/sources.list.d/*.sources; do
        [[ -f "$file" ]] || continue
        sed -E 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb-src/' "$file" >>"$out"
        echo >>"$out"
        found=1
    done
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f "$file" ]] || continue
        grep -E '^[[:space:]]*deb[[:space:]]' "$file" | sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' \
            >>"$listOut" || true
        found=1
    done
    if [[ $found -eq 0 ]]; then
        echo "web libraries: no apt sources found in /etc/apt to take source packages from" >&2
        exit 1
    fi
}

aptOptions=(
    -o "Dir::Etc::SourceList=$apt/sources.list"
    -o "Dir::Etc::SourceParts=$apt/parts"
    -o "Dir::State::Lists=$apt/lists"
    -o "Dir::Cache=$apt/cache"
    -o "Dir::State::status=$apt/status"
    -o "Debug::NoLocking=1"
    -o "APT::Sandbox::User=root"
)

prepareApt() {
    [[ -f "$apt/updated" ]] && return
    writeSourceEntries
    mkdir -p "$apt/parts"
    cp "$apt/sources.sources" "$apt/parts/debian.sources"
    touch "$apt/status"
    say "reading the source package lists"
    apt-get "${aptOptions[@]}" -q update >"$apt/update.log" 2>&1 || {
        cat "$apt/update.log" >&2
        exit 1
    }
    touch "$apt/updated"
}

# The suites named in the sources, for a second try when the newest version's files are not
# served (a security mirror that lacks a package).
suites() {
    {
        grep -hE '^Suites:' "$apt/parts/debian.sources" 2>/dev/null | sed 's/^Suites://'
        awk '$1 == "deb-src" { print $3 }' "$apt/sources.list"
    } | tr ' ' '\n' | grep -v '^$' | sort -u
}

# Unpacks source package $1 into $libs/src/$1 (once) and prints the folder.
fetchSource() {
    local package="$1" where="$libs/src/$1"
    if [[ ! -f "$where/.unpacked" ]]; then
        prepareApt
        rm -rf "$where"
        mkdir -p "$where"
        local fetched=0
        for candidate in "$package" $(suites | sed "s|^|$package/|"); do
            if (cd "$where" && apt-get "${aptOptions[@]}" -q source "$candidate" \
                >"$where/.fetch.log" 2>&1); then
                fetched=1
                break
            fi
            find "$where" -mindepth 1 -maxdepth 1 ! -name '.fetch.log' -exec rm -rf {} +
        done
        if [[ $fetched -eq 0 ]]; then
            cat "$where/.fetch.log" >&2
            echo "web libraries: could not fetch the source package $package" >&2
            exit 1
        fi
        touch "$where/.unpacked"
    fi
    find "$where" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# --- the builds ---------------------------------------------------------------------------

# Runs "$@" to build library $1 unless its stamp says the same version and options were built.
built() {
    local name="$1" source="$2" options="$3"
    local stamp="$libs/stamps/$name"
    local want
    want="$(basename "$source") $options"
    [[ -f "$stamp" && "$(cat "$stamp")" == "$want" ]]
}

markBuilt() {
    local name="$1" source="$2" options="$3"
    echo "$(basename "$source") $options" >"$libs/stamps/$name"
}

cmakeLibrary() {
    local name="$1" package="$2"
    shift 2
    local source
    source="$(fetchSource "$package")"
    local options="$*"
    if built "$name" "$source" "$options"; then return; fi
    say "building $name from $(basename "$source")"
    local build="$libs/build/$name"
    rm -rf "$build"
    local started=$SECONDS
    emcmake cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_FIND_ROOT_PATH="$prefix" "$@" >"$libs/build/$name.log" 2>&1 &&
        cmake --build "$build" -j "$jobs" >>"$libs/build/$name.log" 2>&1 &&
        cmake --install "$build" >>"$libs/build/$name.log" 2>&1 || {
        tail -n 40 "$libs/build/$name.log" >&2
        echo "web libraries: $name failed; the whole log is $libs/build/$name.log" >&2
        exit 1
    }
    markBuilt "$name" "$source" "$options"
    say "$name built in $((SECONDS - started)) s"
}

zlibLibrary() {
    local source
    source="$(fetchSource zlib)"
    # zlib's CMake build needs a Windows resource file Debian's tarball lacks (and a failed
    # run renames zconf.h in the sources), so its own configure script builds it.
    local options="configure --static"
    if built zlib "$source" "$options"; then return; fi
    say "building zlib from $(basename "$source")"
    local build="$libs/build/zlib"
    rm -rf "$build"
    cp -a "$source" "$build"
    (cd "$build" && emconfigure ./configure --static --prefix="$prefix" &&
        emmake make -j "$jobs" libz.a && emmake make install) >"$libs/build/zlib.log" 2>&1 || {
        tail -n 40 "$libs/build/zlib.log" >&2
        exit 1
    }
    markBuilt zlib "$source" "$options"
}

# With a static install the image, mixer and ttf libraries export only their -static targets;
# the game links the plain names.
writeAliases() {
    local dir="$prefix/lib/cmake/miravelle"
    mkdir -p "$dir"
    cat >"$dir/static-aliases.cmake" <<'EOF'
foreach(lib SDL2_image SDL2_mixer SDL2_ttf)
    if(TARGET ${lib}::${lib}-static AND NOT TARGET ${lib}::${lib})
        add_library(${lib}::${lib} INTERFACE IMPORTED)
        set_target_properties(${lib}::${lib} PROPERTIES INTERFACE_LINK_LIBRARIES ${lib}::${lib}-static)
    endif()
endforeach()
if(TARGET SDL2::SDL2-static AND NOT TARGET SDL2::SDL2)
    add_library(SDL2::SDL2 INTERFACE IMPORTED)
    set_target_properties(SDL2::SDL2 PROPERTIES INTERFACE_LINK_LIBRARIES SDL2::SDL2-static)
endif()
EOF
}

started=$SECONDS
zlibLibrary
cmakeLibrary SDL2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
cmakeLibrary pugixml pugixml -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF
cmakeLibrary freetype freetype -DBUILD_SHARED_LIBS=OFF -DFT_REQUIRE_ZLIB=ON \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
cmakeLibrary SDL2_image libsdl2-image -DBUILD_SHARED_LIBS=OFF -DSDL2IMAGE_BACKEND_STB=ON \
    -DSDL2IMAGE_VENDORED=ON -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON \
    -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
    -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_SAMPLES=OFF
cmakeLibrary SDL2_mixer libsdl2-mixer -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_MP3=ON \
    -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_VORBIS=STB \
    -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
    -DSDL2MIXER_SAMPLES=OFF
cmakeLibrary SDL2_ttf libsdl2-ttf -DBUILD_SHARED_LIBS=OFF -DSDL2TTF_VENDORED=OFF \
    -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
writeAliases
say "ready in $prefix ($((SECONDS - started)) s)"
