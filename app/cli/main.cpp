/*
 * Hands argv and the standard streams to RunVeskCli; its result becomes the exit status.
 */
#include <iostream>

#include "VeskCli.h"

int main(int argc, char** argv)
{
    return RunVeskCli(argc, argv, std::cout, std::cerr);
}
