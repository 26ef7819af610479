// Helper process for the restart tests: writes or checks the sample values.
//   store_probe DB write       writes every sample and flushes
//   store_probe DB unflushed   writes every sample and exits without a flush
//   store_probe DB check       exits 0 when every sample reads back bit-exact
#include <cstdio>
#include <string>

#include "platform/sqlite_store.h"
#include "support.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string mode = argv[2];
    platform::SqliteStoreProvider provider(argv[1]);
    if (!provider.persistent()) return 3;
    platform::LocalStore& s = provider.open("probe");
    if (mode == "write" || mode == "unflushed") {
        for (const auto& [key, value] : store_test::samples()) s.write(key, value);
        return mode == "unflushed" || s.flush() ? 0 : 4;
    }
    if (mode == "check") {
        int bad = 0;
        for (const auto& [key, value] : store_test::samples()) {
            auto got = s.read(key);
            if (!got || !store_test::sameValue(*got, value)) {
                std::fprintf(stderr, "store_probe: key \"%s\" %s\n", key.c_str(), got ? "differs" : "absent");
                ++bad;
            }
        }
        return bad ? 1 : 0;
    }
    return 2;
}
