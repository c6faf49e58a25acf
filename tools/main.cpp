// kivbcd: the command line (command_line.h) over the process's own streams.
#include "command_line.h"

int main(int argc, char** argv) {
    return kivbcd::tool::RunCommandLine({argv + 1, argv + argc}, {stdin, stdout, stderr});
}
