#include "app/cli/Commands.h"

#include <cstdio>

int CmdWalk(int, char**) {
    std::fputs("keldan-cli: walk is not available yet\n", stderr);
    return 2;
}
