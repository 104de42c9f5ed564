/*
 * Runs the shell on the arguments and a default third argument, returning its status.
 */
#include "main/shell.hpp"

int main(int argc, char** argv) { return penwick::main::run_program(argc, argv, {}); }
