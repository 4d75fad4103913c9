#include "app/cli/Commands.h"

#include <cstdio>

int CmdExport(int, char**) {
    std::fputs("keldan-cli: export is not available yet\n", stderr);
    return 2;
}
