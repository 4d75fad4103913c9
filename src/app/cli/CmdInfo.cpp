#include "app/cli/Commands.h"

#include <cstdio>

int CmdInfo(int, char**) {
    std::fputs("keldan-cli: info is not available yet\n", stderr);
    return 2;
}
