// keldan-cli: headless access to the document open sequence.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::puts("usage: keldan-cli info FILE");
        return argc < 2 ? 2 : 0;
    }
    std::fprintf(stderr, "keldan-cli: unknown command '%s'\n", argv[1]);
    return 2;
}
