/*
 * Hands the arguments after the program's name to runCommand, returning its status.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "veldrim-runs/command.hpp"

int main(int argc, char** argv) {
    return veldrim::runs::runCommand(std::vector<std::string>(argv + 1, argv + argc), stdout,
                                     stderr);
}
