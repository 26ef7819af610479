// soundgen_scene PARAMS OUTDIR: writes the scene's touch sounds as 16-bit WAV files.
#include <cstdio>
#include <exception>

#include "../lib/wav_file.h"
#include "../synth/scene.h"

// Stops at the first file that cannot be written; sounds written before it stay in OUTDIR.
int main(int argc, char** argv) {
  using namespace soundgen;
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s PARAMS OUTDIR\n", argv[0]);
    return 2;
  }
  try {
    const Params p = Params::load(argv[1]);
    unsigned seed = 1;
    for (const auto& name : sceneSoundNames()) {
      const Audio a = makeSceneSound(name, p);
      // The seed follows the position in sceneSoundNames(), the third name getting 3, so
      // reordering that list changes the seeds passed for the same sounds.
      const std::string err = writeWav16(a, std::string(argv[2]) + "/" + name + ".wav", seed++);
      if (!err.empty()) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return 1;
      }
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
