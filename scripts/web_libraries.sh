#!/usr/bin/env bash
# Builds the browser build's libraries with emcc, static, into one prefix, and prints that
# prefix's folder (the only line on standard output):
#
#     scripts/web_libraries.sh [JOBS]
#
# SDL2, SDL2_image, SDL2_mixer, SDL2_ttf, freetype, zlib and pugixml come from Debian's source
# packages (emscripten's own ports download from the network, which we never do at build time).
# The deb-src entries are the machine's own apt sources with their type changed, kept in a
# private apt state in the cache, so the system's apt setup is left as it is.
#
# The libraries are built once into a cache that every build folder and work tree of the
# machine shares, $MIRAVELLE_WEB_CACHE (default ~/.cache/miravelle/web-libraries, under
# $XDG_CACHE_HOME when that is set; a shared folder works too). An entry there is keyed by what
# makes the libraries: this script (it holds every option; its comments aside), emcc's version
# and the source packages' versions; a build folder that finds its key built takes it in a
# moment, and an entry no key names any more can be deleted. The source
# packages are fetched once into the cache's sources/ (delete it to fetch newer ones). One
# process at a time builds into the cache; another waits for it and then uses what it built.
set -euo pipefail

jobs="${1:-4}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [[ -n "${MIRAVELLE_WEB_CACHE:-}" ]]; then
    cache="$MIRAVELLE_WEB_CACHE"
elif [[ -n "${XDG_CACHE_HOME:-}" ]]; then
    cache="$XDG_CACHE_HOME/miravelle/web-libraries"
elif [[ -n "${HOME:-}" ]]; then
    cache="$HOME/.cache/miravelle/web-libraries"
else
    cache="$here/../build/web-libraries"
fi
mkdir -p "$cache"
cache="$(cd "$cache" && pwd)"
sources="$cache/sources"
apt="$cache/apt"
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# On stderr: standard output carries the prefix alone.
say() { echo "web libraries: $*" >&2; }

# What is built, in the order they depend on each other: the library, its Debian source
# package, and its options (zlib's "configure" is its own script's, the rest CMake's). An
# entry may run over several lines.
LIBRARIES=(
    "zlib zlib configure --static"
    "SDL2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF"
    "pugixml pugixml -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF"
    "freetype freetype -DBUILD_SHARED_LIBS=OFF -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON
        -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON"
    "SDL2_image libsdl2-image -DBUILD_SHARED_LIBS=OFF -DSDL2IMAGE_BACKEND_STB=ON
        -DSDL2IMAGE_VENDORED=ON -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON
        -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF
        -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_SAMPLES=OFF"
    "SDL2_mixer libsdl2-mixer -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_VENDORED=OFF
        -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_WAVE=ON -DSDL2MIXER_MP3=ON
        -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_VORBIS=STB
        -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF
        -DSDL2MIXER_SAMPLES=OFF"
    "SDL2_ttf libsdl2-ttf -DBUILD_SHARED_LIBS=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
        -DSDL2TTF_SAMPLES=OFF"
)

# --- one at a time --------------------------------------------------------------------------

# Holds the cache's lock from here to the end of the script, waiting for another build there.
lockCache() {
    [[ -n "${locked:-}" ]] && return
    exec {lockFd}>"$cache/lock"
    if ! flock -n "$lockFd"; then
        say "waiting for another build of the browser libraries in $cache"
        flock "$lockFd"
    fi
    locked=1
}

# --- the sources ----------------------------------------------------------------------------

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
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/parts"
    writeSourceEntries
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

# Unpacks source package $1 into $sources/$1, once (under the cache's lock).
fetchSource() {
    local package="$1" where="$sources/$1"
    [[ -f "$where/.unpacked" ]] && return
    lockCache
    [[ -f "$where/.unpacked" ]] && return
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
}

# The unpacked source tree of package $1.
sourceTree() {
    find "$sources/$1" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

# The package's version as Debian names it (its .dsc: upstream version and Debian revision).
sourceVersion() {
    local dsc
    dsc="$(find "$sources/$1" -mindepth 1 -maxdepth 1 -name '*.dsc' | head -n 1)"
    basename "${dsc:-$(sourceTree "$1")}"
}

# --- the builds -----------------------------------------------------------------------------

cmakeLibrary() {
    local name="$1" source="$2"
    shift 2
    emcmake cmake -S "$source" -B "$entry/build/$name" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_FIND_ROOT_PATH="$prefix" "$@" &&
        cmake --build "$entry/build/$name" -j "$jobs" &&
        cmake --install "$entry/build/$name"
}

# zlib's CMake build needs a Windows resource file Debian's tarball lacks (and a failed run
# renames zconf.h in the sources), so its own configure script builds it, in a copy.
configureLibrary() {
    local name="$1" source="$2"
    shift 3  # "configure"
    cp -a "$source" "$entry/build/$name"
    (cd "$entry/build/$name" && emconfigure ./configure "$@" --prefix="$prefix" &&
        emmake make -j "$jobs" libz.a && emmake make install)
}

# SDL's GLES2 renderer compiles every one of its shaders as it is made, each checked at once;
# in WebGL each check waits for the browser's GPU process, a long task on a phone when no
# shader was ever compiled on it. Its draws compile a missing shader themselves, so the
# browser's SDL compiles none ahead and the page's first draws compile what they use, spread
# over its frames. It skips the external-texture shader as well: WebGL has no such textures.
sdlPatch() {
    cat <<'EOF'
--- a/src/render/opengles2/SDL_render_gles2.c
+++ b/src/render/opengles2/SDL_render_gles2.c
@@ -579,6 +579,12 @@
 
     data->texcoord_precision_hint = GLES2_GetTexCoordPrecisionEnumFromHint();
 
+#ifdef __EMSCRIPTEN__
+    /* WebGL waits for the GPU process at each compile's status check: compile each shader
+       when a draw first needs it (GLES2_SelectProgram does), not all of them here. */
+    (void)shader;
+    return 0;
+#endif
     for (shader = 0; shader < GLES2_SHADER_FRAGMENT_TEXTURE_EXTERNAL_OES; ++shader) {
         GLenum shader_type;
 
@@ -2226,7 +2232,7 @@
     renderer->info.texture_formats[renderer->info.num_texture_formats++] = SDL_PIXELFORMAT_NV12;
     renderer->info.texture_formats[renderer->info.num_texture_formats++] = SDL_PIXELFORMAT_NV21;
 #endif
-#ifdef GL_TEXTURE_EXTERNAL_OES
+#if defined(GL_TEXTURE_EXTERNAL_OES) && !defined(__EMSCRIPTEN__) /* no such textures in WebGL */
     if (GLES2_CacheShader(data, GLES2_SHADER_FRAGMENT_TEXTURE_EXTERNAL_OES, GL_FRAGMENT_SHADER)) {
         renderer->info.texture_formats[renderer->info.num_texture_formats++] = SDL_PIXELFORMAT_EXTERNAL_OES;
     }
EOF
}

# The patches to library $1's source, as a unified diff (none for most).
sourcePatch() {
    case "$1" in
    SDL2) sdlPatch ;;
    esac
}

# Builds library $1 from package $2 with options $3..., unless this entry has it already
# (a build cut short goes on from the library it stopped at).
buildLibrary() {
    local name="$1" package="$2"
    shift 2
    [[ -f "$entry/stamps/$name" ]] && return
    local source started=$SECONDS
    source="$(sourceTree "$package")"
    say "building $name from $(basename "$source")"
    rm -rf "$entry/build/$name" "$entry/build/$name-source"
    mkdir -p "$entry/build"
    # A patched library builds from a copy: the unpacked sources stay as Debian ships them.
    local patchText
    patchText="$(sourcePatch "$name")"
    if [[ -n "$patchText" ]]; then
        cp -a "$source" "$entry/build/$name-source"
        source="$entry/build/$name-source"
        patch -d "$source" -p1 --forward --quiet <<<"$patchText" || {
            echo "web libraries: the patch to $name's source does not apply" >&2
            exit 1
        }
    fi
    local how=cmakeLibrary
    [[ "$1" == configure ]] && how=configureLibrary
    "$how" "$name" "$source" "$@" >"$entry/logs/$name.log" 2>&1 || {
        tail -n 40 "$entry/logs/$name.log" >&2
        echo "web libraries: $name failed; the whole log is $entry/logs/$name.log" >&2
        exit 1
    }
    touch "$entry/stamps/$name"
    say "$name built in $((SECONDS - started)) s"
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

# --- the cache entry ------------------------------------------------------------------------

for library in "${LIBRARIES[@]}"; do
    read -r -d '' -a words <<<"$library" || true
    fetchSource "${words[1]}"
done

# What the key is made of, written beside the entry (the script without its comments, so
# that a comment changes no key).
recipe() {
    echo "script $(sed '/^[[:space:]]*#/d' "$here/web_libraries.sh" | sha256sum | cut -d ' ' -f 1)"
    echo "emcc $(emcc --version 2>/dev/null | head -n 1)"
    for library in "${LIBRARIES[@]}"; do
        read -r -d '' -a words <<<"$library" || true
        echo "${words[0]} $(sourceVersion "${words[1]}")"
    done
}
recipeText="$(recipe)"
key="$(sha256sum <<<"$recipeText" | cut -c 1-16)"
entry="$cache/$key"
prefix="$entry/prefix"

if [[ ! -f "$entry/complete" ]]; then
    lockCache
fi
if [[ ! -f "$entry/complete" ]]; then
    started=$SECONDS
    mkdir -p "$entry/stamps" "$entry/logs" "$prefix"
    echo "$recipeText" >"$entry/recipe"
    for library in "${LIBRARIES[@]}"; do
        read -r -d '' -a words <<<"$library" || true
        buildLibrary "${words[@]}"
    done
    writeAliases
    rm -rf "$entry/build"
    touch "$entry/complete"
    say "built in $((SECONDS - started)) s, into $prefix"
fi
echo "$prefix"
