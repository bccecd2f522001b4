// Sound files as the mixer back-end takes them: the header checks, then, for the WAV and
// AIFF files they judge, the mixer's own loaders for an effect and for music, which must
// not fail on what the checks let through. (Other formats go to the mixer's decoders
// unchecked; a damaged FLAC leaks inside SDL_mixer, which is not ours to mend.)
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/audio/sound_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietEngine();
    static const bool audio = [] {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        return SDL_Init(SDL_INIT_AUDIO) == 0 &&
               Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0;
    }();
    if (!audio) std::abort();
    SDL_RWops* stream = SDL_RWFromConstMem(data, int(size));
    if (!stream) return 0;  // no bytes at all
    const bool checkedKind =
        size >= 4 && (std::memcmp(data, "RIFF", 4) == 0 || std::memcmp(data, "WAVE", 4) == 0 ||
                      std::memcmp(data, "FORM", 4) == 0);
    if (eng::soundFileProblem(stream, eng::kMaxEffectFileBytes) || !checkedKind) {
        SDL_RWclose(stream);
        return 0;
    }
    if (Mix_Chunk* chunk = Mix_LoadWAV_RW(stream, 0)) Mix_FreeChunk(chunk);
    SDL_RWseek(stream, 0, RW_SEEK_SET);
    if (Mix_Music* music = Mix_LoadMUS_RW(stream, 0)) Mix_FreeMusic(music);
    SDL_RWclose(stream);
    return 0;
}
