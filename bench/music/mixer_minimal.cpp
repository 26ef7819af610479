// The least a program can do to play a music file through SDL2_mixer, with optional effect
// files looped over it: the yardstick for the app's own cost while it plays.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: mixer_minimal FILE [SECONDS [EFFECT...]]\n");
        return 2;
    }
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;
    if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 4096) != 0) {
        std::fprintf(stderr, "no audio: %s\n", SDL_GetError());
        return 1;
    }
    Mix_Init(MIX_INIT_MP3);
    Mix_Music* m = Mix_LoadMUS(argv[1]);
    if (!m || Mix_PlayMusic(m, 1) != 0) {
        std::fprintf(stderr, "cannot play %s: %s\n", argv[1], Mix_GetError());
        return 1;
    }
    Mix_AllocateChannels(8);
    Mix_Chunk* effects[8] = {};
    for (int i = 3; i < argc && i - 3 < 8; ++i) {
        effects[i - 3] = Mix_LoadWAV(argv[i]);
        if (!effects[i - 3] || Mix_PlayChannel(i - 3, effects[i - 3], -1) < 0) {
            std::fprintf(stderr, "cannot play %s: %s\n", argv[i], Mix_GetError());
            return 1;
        }
    }
    SDL_Delay(static_cast<Uint32>(seconds) * 1000);
    Mix_HaltChannel(-1);
    for (Mix_Chunk* c : effects)
        if (c) Mix_FreeChunk(c);
    Mix_FreeMusic(m);
    Mix_CloseAudio();
    SDL_Quit();
    return 0;
}
