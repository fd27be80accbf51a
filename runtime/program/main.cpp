/*
 * Passes the command line to runProgram and returns its result as exit status.
 */
#include "runtime/program/Program.h"

int main(int argc, char** argv) {
    return midp::runProgram(argc, argv);
}
