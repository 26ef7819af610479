// The yardstick for a night with the nature sounds on: one music file and any number of
// effect files looped over it through SDL2_mixer, and nothing else.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: mixer_loops SECONDS MUSIC [EFFECT...]\n");
        return 2;
    }
    const int seconds = std::atoi(argv[1]);
    if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 4096) != 0) {
        std::fprintf(stderr, "no audio: %s\n", SDL_GetError());
        return 1;
    }
    Mix_Init(MIX_INIT_MP3);
    Mix_Music* m = Mix_LoadMUS(argv[2]);
    if (!m || Mix_PlayMusic(m, 1) != 0) {
        std::fprintf(stderr, "cannot play %s: %s\n", argv[2], Mix_GetError());
        return 1;
    }
    std::vector<Mix_Chunk*> loops;
    for (int i = 3; i < argc; ++i) {
        Mix_Chunk* c = Mix_LoadWAV(argv[i]);
        if (!c || Mix_PlayChannel(-1, c, -1) < 0) {
            std::fprintf(stderr, "cannot loop %s: %s\n", argv[i], Mix_GetError());
            return 1;
        }
        loops.push_back(c);
    }
    SDL_Delay(static_cast<Uint32>(seconds) * 1000);
    Mix_HaltChannel(-1);
    for (Mix_Chunk* c : loops) Mix_FreeChunk(c);
    Mix_FreeMusic(m);
    Mix_CloseAudio();
    SDL_Quit();
    return 0;
}
